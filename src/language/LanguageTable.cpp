#include "language/LanguageTable.h"

#include <array>
#include <charconv>

namespace language {
namespace {

// A row's first field must equal its position, because at() selects by position while indexOf()
// returns the field. The names in a row cannot be derived from one another: row 12 has the file
// stem "nederland" but the licence control "license_nederlands".
constexpr std::array<Language, kCount> kLanguages = {{
    {0, "en", " English", "English", "language_english.xml", "license_english", 1195, "product_url_english", "en"},
    {1, "ja", " 日本語", "Japanese", "language_japanese.xml", "license_japanese", 1095, "product_url_japanese", "ja"},
    {2, "zhcn", " 简体中文", "Chinese", "language_chinese.xml", "license_chinese", 970, "product_url_chinesesimp",
     "zh-cn"},
    {3, "es", " Español", "Spanish", "language_spanish.xml", "license_spanish", 1165, "product_url_spanish", "es"},
    {4, "de", " Deutsch", "German", "language_german.xml", "license_german", 1210, "product_url_german", "de"},
    {5, "fr", " Français", "French", "language_french.xml", "license_french", 1135, "product_url_french", "fr"},
    {6, "ru", " Русский", "Russian", "language_russian.xml", "license_russian", 1150, "product_url_russian", "ru"},
    {7, "pt", " Português", "Portuguese", "language_portuguese.xml", "license_portuguese", 1070,
     "product_url_portuguese", "pt-br"},
    {8, "ar", " العربية", "Arabic", "language_arabic.xml", "license_arabic", 1070, "product_url_arabic", "ar"},
    {9, "it", " Italiano", "Italiano", "language_italiano.xml", "license_italiano", 1070, "product_url_italiano", "it"},
    {10, "zhtw", " 繁體中文", "ChineseTrad", "language_chinesetrad.xml", "license_chinesetrad", 970,
     "product_url_chinesetrad", "zh-tw"},
    {11, "ko", " 한국어", "Korean", "language_korean.xml", "license_korean", 1000, "product_url_korean", "ko"},
    {12, "nl", " Nederlands", "Nederlands", "language_nederland.xml", "license_nederlands", 1210,
     "product_url_nederlands", "nl"},
    {13, "id", " Bahasa Indonesia", "Indonesian", "language_indonesian.xml", "license_indonesian", 1195,
     "product_url_indonesian", "id"},
    {14, "tr", " Türkçe", "Turkish", "language_turkish.xml", "license_turkish", 1195, "product_url_turkish", "tr"},
    {15, "hi", "    हिंदी", "Hindi", "language_hindi.xml", "license_hindi", 1195, "product_url_hindi", "hi"},
}};

constexpr Country kCountries[] = {
    {0x0409, 0, "America"},
    {0x0809, 0, "Britain"},
    {0x0C09, 0, "Australia"},
    {0x1009, 0, "Canada"},
    {0x1409, 0, "New Zealand"},
    {0x1809, 0, "Ireland"},
    {0x1C09, 0, "S. Africa"},
    {0x2009, 0, "Jamaica"},
    {0x2409, 0, "Caribbean"},
    {0x2809, 0, "Belize"},
    {0x2C09, 0, "Trinidad"},
    {0x0411, 1, "Japan"},
    {0x0804, 2, "China"},
    {0x040A, 3, "Spain"},
    {0x080A, 3, "Mexico"},
    {0x0C0A, 3, "Spain"},
    {0x100A, 3, "Guatemala"},
    {0x140A, 3, "Costa Rica"},
    {0x180A, 3, "Panama"},
    {0x1C0A, 3, "Dominican Republic"},
    {0x200A, 3, "Venezuela"},
    {0x240A, 3, "Columbia"},
    {0x280A, 3, "Peru"},
    {0x2C0A, 3, "Argentina"},
    {0x300A, 3, "Ecuador"},
    {0x340A, 3, "Chile"},
    {0x380A, 3, "Uruguay"},
    {0x3C0A, 3, "Paraguay"},
    {0x400A, 3, "bolivia"},
    {0x440A, 3, "Salvatore"},
    {0x480A, 3, "Honduras"},
    {0x4C0A, 3, "Nicaragua"},
    {0x500A, 3, "Puerto Rico"},
    {0x0407, 4, "Germany"},
    {0x0807, 4, "Switzerland"},
    {0x0C07, 4, "Austria"},
    {0x1007, 4, "Luxembourg"},
    {0x1407, 4, "Liechtenstein"},
    {0x040C, 5, "France"},
    {0x080C, 5, "Belgium"},
    {0x0C0C, 5, "Canada"},
    {0x100C, 5, "Switzerland"},
    {0x140C, 5, "Luxembourg"},
    {0x0419, 6, "Russia"},
    {0x0416, 7, "Brazil"},
    {0x0816, 7, "Portugal"},
    {0x0401, 8, "Arab"},
    {0x0410, 9, "Italy"},
    {0x0810, 9, "Swiss"},
    {0x0404, 10, "Taiwan"},
    {0x0C04, 10, "HongKong"},
    {0x0412, 11, "Korea"},
    {0x0812, 11, "Korea (Johab)"},
    {0x0413, 12, "Dutch (Standard)"},
    {0x0813, 12, "Dutch (Belgian)"},
    {0x0421, 13, "Indonesia (Bahasa)"},
    {0x041F, 14, "Turkey"},
    {0x0439, 15, "India"},
};

// "language_nederland.xml" -> "nederland".
std::string_view fileStem(std::string_view fileName) {
  // Nothing checks the prefix or suffix, so each file name in the table must have both; a name
  // shorter than their 13 characters would make the unsigned length wrap. For
  // "language_nederland.xml" the length is 22 - 9 - 4 = 9.
  constexpr std::string_view prefix = "language_", suffix = ".xml";
  return fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size());
}

}  // namespace

std::span<const Language> all() {
  return kLanguages;
}

// The reference points into constant static data, so callers may keep it.
const Language& at(int index) {
  if (index < 0 || index >= kCount) return kLanguages[kEnglish];
  return kLanguages[static_cast<std::size_t>(index)];
}

int indexOf(std::string_view text) {
  for (const Language& language : kLanguages) {
    if (text == language.code || text == fileStem(language.fileName)) return language.index;
  }
  // The table's code for Japanese is "ja"; this accepts the other spelling, which setupCode() can
  // produce.
  if (text == "jp") return 1;
  int number = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be consumed: "5x" stops before its end and gives -1, and an empty text is
  // a parse error. "16" passes here but fails the range test below.
  if (error != std::errc() || end != text.data() + text.size() || text.size() > 2) return -1;
  if (text.size() == 2 && text[0] == '0') return -1;  // "07" is not a number text of the list
  return number >= 0 && number < kCount ? number : -1;
}

std::string setupCode(int index, std::int32_t downloaderId) {
  // 121 lies between the two ranges and keeps "ja". The raw index is tested before at() applies
  // its fallback, so an index out of range gives "en".
  if (index == 1 && ((downloaderId >= 117 && downloaderId <= 120) || (downloaderId >= 122 && downloaderId <= 125))) {
    return "jp";
  }
  return std::string(at(index).code);
}

std::span<const Country> countries() {
  return kCountries;
}

CountryAndLanguage countryFor(std::uint16_t languageId) {
  for (const Country& c : kCountries) {
    if (c.languageId == languageId) return {std::string(c.name), c.languageIndex};
  }
  // The id is written in decimal: 0x3409, which is not in the table, gives "Unknown--13321".
  return {"Unknown--" + std::to_string(languageId), kEnglish};
}

}  // namespace language
