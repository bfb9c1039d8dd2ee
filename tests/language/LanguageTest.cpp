// The language facts and the language files as every front end reads them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "install/MessageKind.h"
#include "language/LanguageTable.h"
#include "language/LanguageText.h"
#include "platform/Locale.h"

namespace {

// The country table as the analytics reports have always named the
// countries, written out here independently of the program's copy.
const std::map<std::uint16_t, std::pair<std::string, int>>& expectedCountries() {
  // Built on the first call and kept, so the 65,536 lookups below do not rebuild it and the
  // returned reference stays valid. The key is the language id; the pair holds the country and the
  // language index.
  static const std::map<std::uint16_t, std::pair<std::string, int>> table = {
      {0x0409, {"America", 0}},
      {0x0809, {"Britain", 0}},
      {0x0C09, {"Australia", 0}},
      {0x1009, {"Canada", 0}},
      {0x1409, {"New Zealand", 0}},
      {0x1809, {"Ireland", 0}},
      {0x1C09, {"S. Africa", 0}},
      {0x2009, {"Jamaica", 0}},
      {0x2409, {"Caribbean", 0}},
      {0x2809, {"Belize", 0}},
      {0x2C09, {"Trinidad", 0}},
      {0x0411, {"Japan", 1}},
      {0x0804, {"China", 2}},
      {0x040A, {"Spain", 3}},
      {0x080A, {"Mexico", 3}},
      {0x0C0A, {"Spain", 3}},
      {0x100A, {"Guatemala", 3}},
      {0x140A, {"Costa Rica", 3}},
      {0x180A, {"Panama", 3}},
      {0x1C0A, {"Dominican Republic", 3}},
      {0x200A, {"Venezuela", 3}},
      {0x240A, {"Columbia", 3}},
      {0x280A, {"Peru", 3}},
      {0x2C0A, {"Argentina", 3}},
      {0x300A, {"Ecuador", 3}},
      {0x340A, {"Chile", 3}},
      {0x380A, {"Uruguay", 3}},
      {0x3C0A, {"Paraguay", 3}},
      {0x400A, {"bolivia", 3}},
      {0x440A, {"Salvatore", 3}},
      {0x480A, {"Honduras", 3}},
      {0x4C0A, {"Nicaragua", 3}},
      {0x500A, {"Puerto Rico", 3}},
      {0x0407, {"Germany", 4}},
      {0x0807, {"Switzerland", 4}},
      {0x0C07, {"Austria", 4}},
      {0x1007, {"Luxembourg", 4}},
      {0x1407, {"Liechtenstein", 4}},
      {0x040C, {"France", 5}},
      {0x080C, {"Belgium", 5}},
      {0x0C0C, {"Canada", 5}},
      {0x100C, {"Switzerland", 5}},
      {0x140C, {"Luxembourg", 5}},
      {0x0419, {"Russia", 6}},
      {0x0416, {"Brazil", 7}},
      {0x0816, {"Portugal", 7}},
      {0x0401, {"Arab", 8}},
      {0x0410, {"Italy", 9}},
      {0x0810, {"Swiss", 9}},
      {0x0404, {"Taiwan", 10}},
      {0x0C04, {"HongKong", 10}},
      {0x0412, {"Korea", 11}},
      {0x0812, {"Korea (Johab)", 11}},
      {0x0413, {"Dutch (Standard)", 12}},
      {0x0813, {"Dutch (Belgian)", 12}},
      {0x0421, {"Indonesia (Bahasa)", 13}},
      {0x041F, {"Turkey", 14}},
      {0x0439, {"India", 15}},
  };
  return table;
}

// Every language id: the table's country and language, else "Unknown--<id>"
// and English. Other Arabic and Chinese ids (Egypt, Singapore...) are not in
// the table and stay English.
TEST(Countries, EveryLanguageIdAgainstTheCountryTable) {
  // A second row for the same id could hide from the lookups below, which see one answer per id;
  // the sizes give it away.
  EXPECT_EQ(language::countries().size(), expectedCountries().size());
  // The counter is wider than the id: a 16-bit one would wrap from 0xFFFF to 0 and the loop would
  // not end.
  for (unsigned id = 0; id <= 0xFFFF; ++id) {
    const auto result = language::countryFor(static_cast<std::uint16_t>(id));
    const auto it = expectedCountries().find(static_cast<std::uint16_t>(id));
    if (it != expectedCountries().end()) {
      ASSERT_EQ(result.country, it->second.first) << std::hex << id;
      ASSERT_EQ(result.languageIndex, it->second.second) << std::hex << id;
    } else {
      // The number in the name is decimal although the failure message prints hex: 0x0C01 gives
      // Unknown--3073.
      ASSERT_EQ(result.country, "Unknown--" + std::to_string(id)) << std::hex << id;
      ASSERT_EQ(result.languageIndex, 0) << std::hex << id;
    }
  }
}

TEST(Countries, StartupLanguageFollowsTheLocale) {
  // Region and language both count: fr_CA and en_CA are Canada, but with French (5) and English
  // (0). Unlisted ids get index 0: zh_SG is 0x1004, so Unknown--4100, and pl_PL is 0x0415, so
  // Unknown--1045.
  const struct {
    const char* locale;
    const char* country;
    int index;
  } cases[] = {{"es_MX.UTF-8", "Mexico", 3},
               {"fr_CA", "Canada", 5},
               {"en_CA", "Canada", 0},
               {"ar_SA", "Arab", 8},
               {"ar_EG", "Unknown--3073", 0},
               {"zh_SG", "Unknown--4100", 0},
               {"zh_TW", "Taiwan", 10},
               {"hi_IN", "India", 15},
               {"pl_PL", "Unknown--1045", 0},
               // A language no table knows (Irish): unknown, never America.
               {"ga_IE.UTF-8", "Unknown--4096", 0}};
  for (const auto& c : cases) {
    // LC_ALL takes precedence over LANG and the other LC_ variables, so the locale of the machine
    // running the test has no say.
    qmtest::ScopedEnv all("LC_ALL", c.locale);
    const auto result = language::countryFor(platform::userDefaultUiLanguage());
    EXPECT_EQ(result.country, c.country) << c.locale;
    EXPECT_EQ(result.languageIndex, c.index) << c.locale;
  }
}

TEST(Languages, NamesOnTheCommandLine) {
  // Codes, lower-case names and plain decimal numbers from 0 to 15 are accepted, with ja and jp
  // both meaning 1. A leading zero, a trailing letter, capitals, a minus sign or 16 give -1.
  const struct {
    const char* text;
    int index;
  } cases[] = {{"en", 0},       {"ja", 1},         {"jp", 1}, {"zhcn", 2}, {"zhtw", 10}, {"hi", 15},
               {"japanese", 1}, {"nederland", 12}, {"0", 0},  {"15", 15},  {"16", -1},   {"-1", -1},
               {"07", -1},      {"1x", -1},        {"", -1},  {"xx", -1},  {"EN", -1},   {"English", -1}};
  for (const auto& c : cases) EXPECT_EQ(language::indexOf(c.text), c.index) << '"' << c.text << '"';
}

TEST(Languages, SetupCodeByIndexAndDownloader) {
  // The position in this list is the language index. It must have an entry for each index below
  // kCount, because operator[] does not check the range.
  const std::vector<std::string> codes = {"en", "ja", "zhcn", "es", "de", "fr", "ru", "pt",
                                          "ar", "it", "zhtw", "ko", "nl", "id", "tr", "hi"};
  for (int i = 0; i < language::kCount; ++i) EXPECT_EQ(language::setupCode(i, 100), codes[static_cast<std::size_t>(i)]);
  EXPECT_EQ(language::setupCode(-1, 100), "en");
  EXPECT_EQ(language::setupCode(16, 100), "en");
  // The Japanese code depends on the downloader id and follows no simple range: 120 gives jp, 121
  // gives ja and 122 gives jp again.
  const struct {
    int id;
    const char* code;
  } japanese[] = {{116, "ja"}, {117, "jp"}, {120, "jp"}, {121, "ja"}, {122, "jp"}, {125, "jp"}, {126, "ja"}};
  for (const auto& c : japanese) EXPECT_EQ(language::setupCode(1, c.id), c.code) << c.id;
  EXPECT_EQ(language::setupCode(0, 117), "en");
}

TEST(Languages, RowsInListOrder) {
  // An index is used as a position in the table, so a row moved or inserted without its number
  // would answer for another language.
  for (int i = 0; i < language::kCount; ++i) EXPECT_EQ(language::at(i).index, i);
  EXPECT_EQ(language::at(10).productPageLabel, "product_url_chinesetrad");
  EXPECT_EQ(language::at(12).fileName, "language_nederland.xml");
  EXPECT_EQ(language::at(12).licenceControl, "license_nederlands");
  EXPECT_EQ(language::at(99).eventName, "English");
}

// Every page of every language holds the items of the English file, in its
// order: a front end that shows one language shows every other.
TEST(LanguageFiles, EveryLanguageHasTheEnglishItemsInOrder) {
  for (const char* page : {"install_page", "message_page", "terminal_page"}) {
    std::vector<std::string> english;
    // Only names are compared, since the texts differ by language; index 0 is the English
    // reference.
    for (const auto& item : language::LoadLanguagePage(page, 0)) english.push_back(item.name);
    // Without this, a page missing in every language would compare empty with empty and pass.
    ASSERT_FALSE(english.empty()) << page;
    for (int i = 1; i < language::kCount; ++i) {
      std::vector<std::string> names;
      for (const auto& item : language::LoadLanguagePage(page, i)) names.push_back(item.name);
      EXPECT_EQ(names, english) << page << " of " << language::at(i).fileName;
    }
  }
}

TEST(LanguageFiles, TextsByPageAndItem) {
  EXPECT_EQ(language::LoadLanguageText("message_page", "OkButtonText", 0), "OK");
  EXPECT_EQ(language::LoadLanguageText("install_page", "install_btn", 0), "Install");
  // Index 4 is German; looking for one word of the path message leaves the rest of the wording
  // free to change.
  EXPECT_NE(language::LoadLanguageText("message_page", "PathErrorDesText", 4).find("Installationspfad"),
            std::string::npos);
  EXPECT_NE(language::LoadLanguageText("install_page", "install_btn", 1), "Install");
  // An item of the other page, a missing item, a missing page: empty.
  EXPECT_EQ(language::LoadLanguageText("install_page", "OkButtonText", 0), "");
  EXPECT_EQ(language::LoadLanguageText("install_page", "no_such_item", 0), "");
  EXPECT_EQ(language::LoadLanguageText("no_such_page", "install_btn", 0), "");
}

// Every item a message kind names is in every language's message page (a
// misspelt name would show an empty box).
TEST(LanguageFiles, EveryMessageKindFindsItsTexts) {
  for (int i = 0; i < language::kCount; ++i) {
    std::map<std::string, std::string> page;
    // The checks below go by item name; map keys are unique, so count() is 1 for a present item
    // and 0 for a missing one.
    for (auto& item : language::LoadLanguagePage("message_page", i)) page.emplace(item.name, item.text);
    // The kinds are walked by number up to and including kLast, so a kind numbered above it would
    // go unchecked.
    for (int kind = 0; kind <= toInt(MessageKind::kLast); ++kind) {
      const MessageTexts texts = messageTexts(static_cast<MessageKind>(kind));
      for (std::string_view item : {texts.description, texts.question, texts.yes, texts.no}) {
        // An empty name means the kind has no such text, so there is nothing to find.
        if (item.empty()) continue;
        EXPECT_EQ(page.count(std::string(item)), 1u) << item << " for kind " << kind << " in " << i;
      }
    }
  }
  // One past the last kind gives an empty description, so a number outside the list does not
  // borrow another kind's message.
  EXPECT_EQ(messageTexts(static_cast<MessageKind>(toInt(MessageKind::kLast) + 1)).description, "");
  EXPECT_EQ(messageTexts(MessageKind::kMd5Fail).description, "MD5FailDesText");
  EXPECT_TRUE(messageTexts(MessageKind::kNoEnoughSpace).noHidden);
  EXPECT_FALSE(messageTexts(MessageKind::kCancel).noHidden);
}

TEST(LanguageFiles, PlainTextOfMarkedUpItems) {
  // Tags in braces vanish, {n} turns into a line break, and a brace that is never closed drops the
  // rest: the last but one case keeps only its first word and the space after it.
  const struct {
    const char* marked;
    const char* plain;
  } cases[] = {
      {"{f 1}Are you sure?{/c}{/f}", "Are you sure?"},
      {"{f 1}{c #000000}I've read{/c}{/f} {a}{u}Licence{/u}{/a}", "I've read Licence"},
      {"one{n}two", "one\ntwo"},
      {"no markup", "no markup"},
      {"unclosed {f 1", "unclosed "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(language::withoutMarkup(c.marked), c.plain) << c.marked;
}

}  // namespace
