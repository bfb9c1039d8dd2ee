#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Folders.h"
#include "platform/Locale.h"
#include "system/SystemInfo.h"

namespace {

using namespace FuntionImpl;

TEST(UiLocaleName, TableAndFallback) {
  // An id without an entry is written in lower-case hexadecimal for both halves, so 0xFFFF gives
  // "0xffff_0xffff". The question mark in the Norwegian name is part of the expected text.
  const struct {
    std::uint16_t id;
    const char* name;
  } cases[] = {
      {0x0000, "Neutral_Neutral"},
      {0x0400, "Default_Default"},
      {0x0409, "English_United States"},
      {0x0414, "Norwegian_Norway (Bokm?l)"},
      {0x042F, "Macedonian (FYROM)_Macedonian (FYROM)"},
      {0x0C0A, "Spanish_Spain (International sort)"},
      {0x3801, "Arabic_U.A.E."},
      {0x500A, "Spanish_Puerto Rico"},
      {0x0417, "0x0417_0x0417"},
      {0x0812, "0x0812_0x0812"},
      {0xFFFF, "0xffff_0xffff"},
  };
  for (const auto& c : cases) EXPECT_EQ(UiLocaleNameForLanguageId(c.id), c.name) << c.id;

  // Every name splits into a language and a country at its first "_".
  for (unsigned id = 0; id <= 0xFFFF; ++id) {
    // An assertion rather than an expectation, so a broken fallback stops at the first id instead
    // of reporting thousands.
    ASSERT_NE(UiLocaleNameForLanguageId(static_cast<std::uint16_t>(id)).find('_'), std::string::npos) << id;
  }
}

TEST(UiLocaleName, FollowsTheLocaleEnvironment) {
  // LC_ALL overrides the other locale variables, so the machine's own language has no influence.
  qmtest::ScopedEnv all("LC_ALL", "ja_JP.UTF-8");
  EXPECT_EQ(GetUiLocaleName(), "Japanese_Japan");
}

// A language none of the tables knows (Irish) is reported as unknown, by
// the table's own fallback, never as English (United States).
TEST(UiLocaleName, UnknownLanguageTakesTheTablesFallbacks) {
  qmtest::ScopedEnv all("LC_ALL", "ga_IE.UTF-8");
  EXPECT_EQ(GetUiLocaleName(), "0x1000_0x1000");
}

TEST(Tags, TrafficTypeAndChannel) {
  for (int site : {106, 116, 125, 126}) EXPECT_EQ(GetTrafficType(site), "PPC") << site;
  for (int site : {0, 101, 123, 127}) EXPECT_EQ(GetTrafficType(site), "SEO") << site;

  // The address matters for sites 106 and 126 here. For 106 the word must follow an underscore, in
  // either case, so "bingo.exe" does not count; 126 has a marker of its own and ignores "_bing". A
  // site without a name gets its number as the tag.
  const struct {
    int site;
    const char* url;
    const char* tag;
  } cases[] = {
      {101, "", "QM"},
      {106, "http://h/PRODUCT_BING.exe", "Bing"},
      {106, "http://h/x_bing_y.exe", "Bing"},
      {106, "http://h/x_Yahoo.exe", "Yahoo"},
      {106, "http://h/bingo.exe", "QMNET"},
      {123, "", "Brevio"},
      {125, "", "BrevioNet"},
      {126, "http://h/a_NorrikBing.exe", "Vezirivor-bing"},
      {126, "http://h/a_bing.exe", "Vezirivor"},
      {127, "", "MOBRA"},
      {0, "", "0"},
      {999, "", "999"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetChannelTag(c.site, c.url), c.tag) << c.site << " " << c.url;
}

TEST(RegistryHelpers, ReadLimitAndRoundTrip) {
  qmtest::IsolatedUserFolders folders;
  const auto hklm = platform::registry::Root::LocalMachine;
  EXPECT_EQ(ReadRegistryString(hklm, "SOFTWARE\\Quillmarsh\\Downloader2.5.0", "GA_PC"), "");
  ASSERT_TRUE(WriteRegistryString(hklm, "SOFTWARE\\Quillmarsh\\Downloader2.5.0", "GA_PC", "1"));
  // Key and value names are matched without regard to case.
  EXPECT_EQ(ReadRegistryString(hklm, "software\\quillmarsh\\downloader2.5.0", "ga_pc"), "1");

  // Both writes succeed, but the read has a limit: 129 characters come back whole, while 130 give
  // an empty string, not a shortened one.
  ASSERT_TRUE(WriteRegistryString(hklm, "K", "v129", std::string(129, 'a')));
  ASSERT_TRUE(WriteRegistryString(hklm, "K", "v130", std::string(130, 'a')));
  EXPECT_EQ(ReadRegistryString(hklm, "K", "v129").size(), 129u);
  EXPECT_EQ(ReadRegistryString(hklm, "K", "v130"), "");
}

TEST(FileVersion, OwnProgramAndOthers) {
  // Searching backwards from position 0 makes this a prefix test, which leaves the last part of
  // the version free.
  EXPECT_EQ(GetFileVersionString(platform::ownProgramPath()).rfind("2.5.0.", 0), 0u);
  EXPECT_EQ(GetFileVersionString("/bin/true"), "");
  EXPECT_EQ(GetFileVersionString("/nonexistent"), "");
}

TEST(OsName, AndBitness) {
  EXPECT_FALSE(GetOsName().empty());
  EXPECT_TRUE(IsWow64());  // this project builds for 64-bit systems only
  // The byte 0xFF cannot occur in UTF-8, so it becomes the replacement character, and the text
  // before it is kept.
  EXPECT_EQ(WideToUtf8("a\xff"), "a\xEF\xBF\xBD");
}

}  // namespace
