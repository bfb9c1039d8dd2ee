#include "language/LanguageTable.h"

#include <array>
#include <charconv>

namespace language {
namespace {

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
    {0x0409, "America", 0},
    {0x0809, "Britain", 0},
    {0x0C09, "Australia", 0},
    {0x1009, "Canada", 0},
    {0x1409, "New Zealand", 0},
    {0x1809, "Ireland", 0},
    {0x1C09, "S. Africa", 0},
    {0x2009, "Jamaica", 0},
    {0x2409, "Caribbean", 0},
    {0x2809, "Belize", 0},
    {0x2C09, "Trinidad", 0},
    {0x0411, "Japan", 1},
    {0x0804, "China", 2},
    {0x040A, "Spain", 3},
    {0x080A, "Mexico", 3},
    {0x0C0A, "Spain", 3},
    {0x100A, "Guatemala", 3},
    {0x140A, "Costa Rica", 3},
    {0x180A, "Panama", 3},
    {0x1C0A, "Dominican Republic", 3},
    {0x200A, "Venezuela", 3},
    {0x240A, "Columbia", 3},
    {0x280A, "Peru", 3},
    {0x2C0A, "Argentina", 3},
    {0x300A, "Ecuador", 3},
    {0x340A, "Chile", 3},
    {0x380A, "Uruguay", 3},
    {0x3C0A, "Paraguay", 3},
    {0x400A, "bolivia", 3},
    {0x440A, "Salvatore", 3},
    {0x480A, "Honduras", 3},
    {0x4C0A, "Nicaragua", 3},
    {0x500A, "Puerto Rico", 3},
    {0x0407, "Germany", 4},
    {0x0807, "Switzerland", 4},
    {0x0C07, "Austria", 4},
    {0x1007, "Luxembourg", 4},
    {0x1407, "Liechtenstein", 4},
    {0x040C, "France", 5},
    {0x080C, "Belgium", 5},
    {0x0C0C, "Canada", 5},
    {0x100C, "Switzerland", 5},
    {0x140C, "Luxembourg", 5},
    {0x0419, "Russia", 6},
    {0x0416, "Brazil", 7},
    {0x0816, "Portugal", 7},
    {0x0401, "Arab", 8},
    {0x0410, "Italy", 9},
    {0x0810, "Swiss", 9},
    {0x0404, "Taiwan", 10},
    {0x0C04, "HongKong", 10},
    {0x0412, "Korea", 11},
    {0x0812, "Korea (Johab)", 11},
    {0x0413, "Dutch (Standard)", 12},
    {0x0813, "Dutch (Belgian)", 12},
    {0x0421, "Indonesia (Bahasa)", 13},
    {0x041F, "Turkey", 14},
    {0x0439, "India", 15},
};

// "language_nederland.xml" -> "nederland".
std::string_view fileStem(std::string_view fileName) {
  constexpr std::string_view prefix = "language_", suffix = ".xml";
  return fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size());
}

}  // namespace

std::span<const Language> all() {
  return kLanguages;
}

const Language& at(int index) {
  if (index < 0 || index >= kCount) return kLanguages[kEnglish];
  return kLanguages[static_cast<std::size_t>(index)];
}

int indexOf(std::string_view text) {
  for (const Language& language : kLanguages) {
    if (text == language.code || text == fileStem(language.fileName)) return language.index;
  }
  if (text == "jp") return 1;
  int number = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.size() > 2) return -1;
  if (text.size() == 2 && text[0] == '0') return -1;  // "07" is not a number text of the list
  return number >= 0 && number < kCount ? number : -1;
}

std::string setupCode(int index, std::int32_t downloaderId) {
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
  return {"Unknown--" + std::to_string(languageId), kEnglish};
}

}  // namespace language
