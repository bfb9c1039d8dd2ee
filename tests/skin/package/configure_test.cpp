// The shipped product configuration: every label in order with its value, and
// the two download addresses taken from the build settings.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <utility>
#include <vector>

#include "SkinFolder.h"

namespace skintest {
namespace {

// Returns the labels in document order. A file that does not load or has the wrong root gives an
// empty list, which then fails the comparison in the test instead of crashing it.
std::vector<std::pair<std::string, std::string>> labels(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> out;
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return out;
  const tinyxml2::XMLElement* root = doc.RootElement();
  // With a second argument, Attribute() returns null unless the value matches, so this checks the
  // root's name attribute as well as its presence.
  if (!root || std::string(root->Name()) != "VerticalLayout" || !root->Attribute("name", "Product_config")) return out;
  for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    // A missing attribute becomes an empty string, since a std::string must not be built from
    // null. A label without a text therefore compares equal to one with an empty text.
    out.emplace_back(e->Attribute("name") ? e->Attribute("name") : "",
                     e->Attribute("text") ? e->Attribute("text") : "");
  }
  return out;
}

// The expected list, shared by both tests so that template and staged file are held to the same
// labels in the same order. Only the four arguments differ between them; a label added to the
// configuration must be added here at its position.
std::vector<std::pair<std::string, std::string>> shipped(const std::string& download, const std::string& extra,
                                                         const std::string& name, const std::string& process) {
  return {{"Downloader_id", "170"},
          {"Software_id", "0"},
          {"Site_id", "123"},
          {"Language_id", "1033"},
          {"Software_name", name},
          {"Software_version", "1.0.0.0"},
          {"Process_name", process},
          {"Download_url", download},
          {"Extra_download_url", extra},
          {"Install_url", ""},
          {"Banner_url", ""},
          {"Licensefile_url", ""},
          {"Md5", ""},
          {"Filesize", ""},
          {"ProductSize", ""},
          {"Cnet_download_url", ""},
          {"Md5_extra", ""},
          {"Gif_duration", "3"},
          {"product_url_english", ""},
          {"product_url_japanese", ""},
          {"product_url_german", ""},
          {"product_url_russian", ""},
          {"product_url_french", ""},
          {"product_url_spanish", ""},
          {"product_url_portuguese", ""},
          {"product_url_italiano", ""},
          {"product_url_chinesesimp", ""},
          {"product_url_chinesetrad", ""}};
}

TEST(SkinConfiguration, TemplateCarriesEveryLabelWithPlaceholdersForTheAddresses) {
  // The template is opened by its exact path, and its markers are expected literally because
  // nothing has been substituted in the sources.
  const auto got = labels(SkinFolder::sources().root() + "/configure/configure.xml.in");
  EXPECT_EQ(got, shipped("@QM_DOWNLOAD_URL@", "@QM_EXTRA_DOWNLOAD_URL@", "@QM_PRODUCT_NAME@", "@QM_PROCESS_NAME@"));
}

TEST(SkinConfiguration, StagedFileCarriesTheBuildsAddresses) {
  const auto path = SkinFolder::staged().find("configure/configure.xml");
  ASSERT_TRUE(path);
  // The brand's names filled in.
  EXPECT_EQ(labels(*path), shipped(QM_DOWNLOAD_URL, QM_EXTRA_DOWNLOAD_URL, QM_PRODUCT_NAME, QM_PROCESS_NAME));
  // The template itself and build notes stay out of the package.
  EXPECT_FALSE(SkinFolder::staged().find("configure/configure.xml.in"));
  // The lookup ignores case, so these checks also catch a file staged under a different
  // capitalisation.
  EXPECT_FALSE(SkinFolder::staged().find("README.md"));
  EXPECT_FALSE(SkinFolder::staged().find("QmSkinStage.cmake"));
}

TEST(SkinConfiguration, DefaultAddressesAreOneCdnAndOneServerAddress) {
  // The failover after a CDN failure needs a second address that is not a CDN one.
  auto isCdn = [](const std::string& a) {
    // A plain substring test over the whole address, not just its host: either marker anywhere
    // makes it count as a CDN address.
    return a.find("cdn.") != std::string::npos || a.find("dl.") != std::string::npos;
  };
  EXPECT_TRUE(isCdn(QM_DOWNLOAD_URL));
  EXPECT_FALSE(isCdn(QM_EXTRA_DOWNLOAD_URL));
}

}  // namespace
}  // namespace skintest
