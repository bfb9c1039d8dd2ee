// The licence page: one read-only, hidden rich edit per language, each holding
// a whole agreement that the licence panel shows at a fixed height per
// language. A text taller than that height is cut off at the end, so every
// one is laid out here at the panel's width and font.

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstring>
#include <iostream>
#include <map>
#include <string>

#include "LanguageTable.h"
#include "TextMarkup.h"
#include "TextMeasure.h"

namespace qm::skintest {
namespace {

// "license_text": 580 wide with an inset of 5 left, 0 right, 2 top and bottom.
constexpr int kTextWidth = 580 - 5 - 0;
constexpr int kVerticalInset = 2 + 2;

struct LicenceControl {
  std::string element;
  std::map<std::string, std::string> attributes;
};

class LicenceTest : public ::testing::TestWithParam<LanguageInfo> {
 protected:
  static void SetUpTestSuite() {
    controls_ = new std::map<std::string, LicenceControl>();
    tinyxml2::XMLDocument doc;
    const std::string path = LanguageTable::skinDir() + "/License.xml";
    ASSERT_EQ(doc.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS) << path << ": " << doc.ErrorStr();
    const tinyxml2::XMLElement* root = doc.RootElement();
    ASSERT_NE(root, nullptr);
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
      LicenceControl control{e->Name(), {}};
      for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) {
        control.attributes[a->Name()] = a->Value();
      }
      (*controls_)[control.attributes["name"]] = control;
    }
  }
  static void TearDownTestSuite() {
    delete controls_;
    controls_ = nullptr;
  }

  const LicenceControl* control() const {
    auto found = controls_->find(GetParam().licenceControl);
    return found == controls_->end() ? nullptr : &found->second;
  }

  static std::map<std::string, LicenceControl>* controls_;
};

std::map<std::string, LicenceControl>* LicenceTest::controls_ = nullptr;

TEST(LicencePage, HoldsExactlyTheSixteenLicenceControls) {
  tinyxml2::XMLDocument doc;
  const std::string path = LanguageTable::skinDir() + "/License.xml";
  ASSERT_EQ(doc.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS);
  size_t count = 0;
  for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement(); e != nullptr;
       e = e->NextSiblingElement()) {
    ++count;
  }
  EXPECT_EQ(count, LanguageTable::all().size());
}

TEST_P(LicenceTest, IsAHiddenReadOnlyRichEditWithTheAgreement) {
  const LicenceControl* licence = control();
  ASSERT_NE(licence, nullptr) << GetParam().licenceControl;
  EXPECT_EQ(licence->element, "RichEdit");
  EXPECT_EQ(licence->attributes.at("readonly"), "true");
  EXPECT_EQ(licence->attributes.at("visible"), "false");
  const std::string& text = licence->attributes.at("text");
  EXPECT_NE(text.find("Brevio Video Editor"), std::string::npos);
  EXPECT_NE(text.find("Quillmarsh"), std::string::npos);
  EXPECT_TRUE(TextMarkup::balance(text).empty()) << GetParam().licenceControl;
  EXPECT_TRUE(TextMarkup::printfConversions(text).empty()) << "licence texts are shown unformatted";
  // Only fonts, line breaks and paragraphs: a stray link or colour would make
  // part of the agreement clickable or hard to read.
  for (const std::string& tag : TextMarkup::tags(text)) {
    const char kind = tag[1] == '/' ? tag[2] : tag[1];
    EXPECT_NE(std::string("fnp").find(kind), std::string::npos) << tag;
    if (tag.rfind("{f ", 0) == 0) {
      const int font = std::stoi(tag.substr(3));
      EXPECT_TRUE(font >= 0 && font < TextMeasure::kFontCount) << tag;
    }
  }
}

TEST_P(LicenceTest, FitsItsLanguagesPanelHeightWithInstalledFonts) {
  const LicenceControl* licence = control();
  ASSERT_NE(licence, nullptr) << GetParam().licenceControl;
  TextMeasure measure(GetParam().pangoLanguage);
  TextMetrics metrics = measure.measure(licence->attributes.at("text"), TextMeasure::kLicenceFont, kTextWidth);
  const int height = metrics.height + kVerticalInset;
  std::cout << GetParam().licenceControl << ": " << height << " of " << GetParam().licenceHeight << " px ("
            << metrics.lines << " lines)\n";
  EXPECT_EQ(metrics.unknownGlyphs, 0);
  EXPECT_LE(height, GetParam().licenceHeight);
  // A much shorter text means the agreement lost its end somewhere.
  EXPECT_GE(height, GetParam().licenceHeight * 6 / 10);
}

std::string languageName(const ::testing::TestParamInfo<LanguageInfo>& info) {
  return info.param.eventName;
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, LicenceTest, ::testing::ValuesIn(LanguageTable::all()), languageName);

}  // namespace
}  // namespace qm::skintest
