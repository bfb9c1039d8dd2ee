// The shipped product configuration labels: the staged file is the template
// with the brand's names and the build's addresses filled in, it holds every
// label the start-up asks for, and its two addresses make the CDN failover
// possible.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "SkinFolder.h"
#include "config/LoadProductConfiguration.h"
#include "config/SkinLabels.h"

namespace skintest {
namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Every label name asked for while the configuration loads.
class RecordingLabels final : public ILabelSource {
 public:
  explicit RecordingLabels(const ILabelSource& inner) : inner_(inner) {}
  std::optional<std::string> labelText(std::string_view name) const override {
    asked.emplace(name);
    return inner_.labelText(name);
  }
  mutable std::set<std::string> asked;

 private:
  const ILabelSource& inner_;
};

TEST(SkinConfiguration, StagedFileIsTheTemplateWithTheBrandAndAddressesFilledIn) {
  const auto staged = SkinFolder::staged().find("configure/configure.xml");
  ASSERT_TRUE(staged);
  std::string expected = fileText(SkinFolder::sources().root() + "/configure/configure.xml.in");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"@QM_DOWNLOAD_URL@", QM_DOWNLOAD_URL},
                                 {"@QM_EXTRA_DOWNLOAD_URL@", QM_EXTRA_DOWNLOAD_URL},
                                 {"@QM_PRODUCT_NAME@", QM_PRODUCT_NAME},
                                 {"@QM_PROCESS_NAME@", QM_PROCESS_NAME}}) {
    expected = replaced(expected, from, to);
  }
  EXPECT_EQ(fileText(*staged), expected);
  const CMapLabelSource labels = parseConfigurationLabels(fileText(*staged));
  EXPECT_EQ(labels.labelText("Software_name"), QM_PRODUCT_NAME);
  EXPECT_EQ(labels.labelText("Download_url"), QM_DOWNLOAD_URL);
  // The template itself and build notes stay out of the package.
  EXPECT_FALSE(SkinFolder::staged().find("configure/configure.xml.in"));
  EXPECT_FALSE(SkinFolder::staged().find("README.md"));
  EXPECT_FALSE(SkinFolder::staged().find("QmSkinStage.cmake"));
}

TEST(SkinConfiguration, EveryLabelTheStartUpAsksForIsInTheSkin) {
  const auto staged = SkinFolder::staged().find("configure/configure.xml");
  ASSERT_TRUE(staged);
  const CMapLabelSource labels = parseConfigurationLabels(fileText(*staged));
  const RecordingLabels recording(labels);
  const StartupLabels ids = readStartupLabels(recording);
  const auto config = loadProductConfiguration(recording, ids, makeUnreachableServiceClient);
  ASSERT_GT(recording.asked.size(), 10u);
  for (const std::string& name : recording.asked) EXPECT_TRUE(labels.labelText(name)) << name << " is not in the skin";
  EXPECT_EQ(config->Downloader_id, 170);
  EXPECT_EQ(config->Site_id, 123);
  EXPECT_EQ(config->Software_name, QM_PRODUCT_NAME);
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
