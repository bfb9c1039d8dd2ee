#include "system/SystemInfo.h"

#include "brand/Brand.h"
#include "platform/FileVersion.h"
#include "platform/Locale.h"
#include "platform/OsInfo.h"
#include "platform/Text.h"

namespace FuntionImpl {
namespace {

// One row of the language table. UiLocaleNameForLanguageId scans the rows from the top and takes
// the first match, so a duplicate id further down would never be reached; the ascending order is
// not needed for the lookup.
struct LocaleName {
  std::uint16_t id;
  // Language and country joined by "_". ReporterFacts::current cuts at the first "_", so a
  // language part must not contain one itself; "Mongolian (Cyrillic)_Mongolia" splits into
  // "Mongolian (Cyrillic)" and "Mongolia".
  const char* name;
};

// The names exactly as the analytics reports have always carried them
// (including the "?" of the Norwegian entry).
constexpr LocaleName kLocaleNames[] = {
    {0x0000, "Neutral_Neutral"},
    {0x0400, "Default_Default"},
    {0x0401, "Arabic_Saudi Arabia"},
    {0x0402, "Bulgarian_Bulgaria"},
    {0x0403, "Catalan_Spain"},
    {0x0404, "Chinese_Taiwan"},
    {0x0405, "Czech_Czech Republic"},
    {0x0406, "Danish_Denmark"},
    {0x0407, "German_Germany"},
    {0x0408, "Greek_Greece"},
    {0x0409, "English_United States"},
    {0x040A, "Spanish_Spain (Traditional sort)"},
    {0x040B, "Finnish_Finland"},
    {0x040C, "French_France"},
    {0x040D, "Hebrew_Israel"},
    {0x040E, "Hungarian_Hungary"},
    {0x040F, "Icelandic_Iceland"},
    {0x0410, "Italian_Italy"},
    {0x0411, "Japanese_Japan"},
    {0x0412, "Korean_Korea"},
    {0x0413, "Dutch_Netherlands"},
    {0x0414, "Norwegian_Norway (Bokm?l)"},
    {0x0415, "Polish_Poland"},
    {0x0416, "Portuguese_Brazil"},
    {0x0418, "Romanian_Romania"},
    {0x0419, "Russian_Russia"},
    {0x041A, "Croatian_Croatia"},
    {0x041B, "Slovak_Slovakia"},
    {0x041C, "Albanian_Albania"},
    {0x041D, "Swedish_Sweden"},
    {0x041E, "Thai_Thailand"},
    {0x041F, "Turkish_Turkey"},
    {0x0420, "Urdu_Pakistan"},
    {0x0421, "Indonesian_Indonesia (Bahasa)"},
    {0x0422, "Ukrainian_Ukraine"},
    {0x0423, "Belarusian_Belarus"},
    {0x0424, "Slovenian_Slovenia"},
    {0x0425, "Estonian_Estonia"},
    {0x0426, "Latvian_Latvia"},
    {0x0427, "Lithuanian_Lithuania"},
    {0x0429, "Farsi_Iran"},
    {0x042A, "Vietnamese_Viet Nam"},
    {0x042B, "Armenian_Armenia"},
    {0x042C, "Azeri_Azerbaijan (Latin)"},
    {0x042D, "Basque_Spain"},
    {0x042F, "Macedonian (FYROM)_Macedonian (FYROM)"},
    {0x0436, "Afrikaans_South Africa"},
    {0x0437, "Georgian_Georgia"},
    {0x0438, "Faeroese_Faeroe Islands"},
    {0x0439, "Hindi_India"},
    {0x043E, "Malay_Malaysia"},
    {0x043F, "Kazakh_Kazakstan"},
    {0x0440, "Kyrgyz_Kyrgyzstan"},
    {0x0441, "Swahili_Kenya"},
    {0x0443, "Uzbek_Uzbekistan (Latin)"},
    {0x0444, "Tatar_Tatarstan"},
    {0x0445, "Bengali_India"},
    {0x0446, "Punjabi_India (Gurmukhi script)"},
    {0x0447, "Gujarati_India"},
    {0x0448, "Oriya_India"},
    {0x0449, "Tamil_India"},
    {0x044A, "Telugu_India (Telugu script)"},
    {0x044B, "Kannada_India (Kannada script)"},
    {0x044C, "Malayalam_India"},
    {0x044D, "Assamese_India"},
    {0x044E, "Marathi_India"},
    {0x044F, "Sanskrit_India"},
    {0x0450, "Mongolian (Cyrillic)_Mongolia"},
    {0x0456, "Galician_Spain"},
    {0x0457, "Konkani_India"},
    {0x045A, "Syriac_Syria"},
    {0x0465, "Divehi_Maldives"},
    {0x0801, "Arabic_Iraq"},
    {0x0804, "Chinese_PRC"},
    {0x0807, "German_Switzerland"},
    {0x0809, "English_United Kingdom"},
    {0x080A, "Spanish_Mexico"},
    {0x080C, "French_Belgium"},
    {0x0810, "Italian_Switzerland"},
    {0x0813, "Dutch_Belgium"},
    {0x0814, "Norwegian_Norway (Nynorsk)"},
    {0x0816, "Portuguese_Portugal"},
    {0x081A, "Serbian_Serbia (Latin)"},
    {0x081D, "Swedish_Finland"},
    {0x0820, "Urdu_India"},
    {0x0827, "Classic Lithuanian_Lithuania"},
    {0x082C, "Azeri_Azerbaijan (Cyrillic)"},
    {0x083E, "Malay_Brunei Darussalam"},
    {0x0843, "Uzbek_Uzbekistan (Cyrillic)"},
    {0x0C01, "Arabic_Egypt"},
    {0x0C04, "Chinese_Hong Kong SAR"},
    {0x0C07, "German_Austria"},
    {0x0C09, "English_Australia"},
    {0x0C0A, "Spanish_Spain (International sort)"},
    {0x0C0C, "French_Canada"},
    {0x0C1A, "Serbian_Serbia (Cyrillic)"},
    {0x1001, "Arabic_Libya"},
    {0x1004, "Chinese_Singapore"},
    {0x1007, "German_Luxembourg"},
    {0x1009, "English_Canada"},
    {0x100A, "Spanish_Guatemala"},
    {0x100C, "French_Switzerland"},
    {0x1401, "Arabic_Algeria"},
    {0x1404, "Chinese_Macao SAR"},
    {0x1407, "German_Liechtenstein"},
    {0x1409, "English_New Zealand"},
    {0x140A, "Spanish_Costa Rica"},
    {0x140C, "French_Luxembourg"},
    {0x1801, "Arabic_Morocco"},
    {0x1809, "English_Ireland"},
    {0x180A, "Spanish_Panama"},
    {0x180C, "French_Monaco"},
    {0x1C01, "Arabic_Tunisia"},
    {0x1C09, "English_South Africa"},
    {0x1C0A, "Spanish_Dominican Republic"},
    {0x2001, "Arabic_Oman"},
    {0x2009, "English_Jamaica"},
    {0x200A, "Spanish_Venezuela"},
    {0x2401, "Arabic_Yemen"},
    {0x2409, "English_Caribbean"},
    {0x240A, "Spanish_Colombia"},
    {0x2801, "Arabic_Syria"},
    {0x2809, "English_Belize"},
    {0x280A, "Spanish_Peru"},
    {0x2C01, "Arabic_Jordan"},
    {0x2C09, "English_Trinidad"},
    {0x2C0A, "Spanish_Argentina"},
    {0x3001, "Arabic_Lebanon"},
    {0x3009, "English_Zimbabwe"},
    {0x300A, "Spanish_Ecuador"},
    {0x3401, "Arabic_Kuwait"},
    {0x3409, "English_Philippines"},
    {0x340A, "Spanish_Chile"},
    {0x3801, "Arabic_U.A.E."},
    {0x380A, "Spanish_Uruguay"},
    {0x3C01, "Arabic_Bahrain"},
    {0x3C0A, "Spanish_Paraguay"},
    {0x4001, "Arabic_Qatar"},
    {0x400A, "Spanish_Bolivia"},
    {0x440A, "Spanish_El Salvador"},
    {0x480A, "Spanish_Honduras"},
    {0x4C0A, "Spanish_Nicaragua"},
    {0x500A, "Spanish_Puerto Rico"},
};

// A registry value of 130 UTF-16 units or more does not fit the buffer.
constexpr std::size_t kRegistryReadLimitUnits = 130;

}  // namespace

std::string GetOsName() {
  return platform::osDisplayName();
}

bool IsWow64() {
  return platform::is64BitOs();
}

std::string UiLocaleNameForLanguageId(std::uint16_t languageId) {
  for (const LocaleName& entry : kLocaleNames) {
    if (entry.id == languageId) return entry.name;
  }
  return platform::formatText("0x%.4x_0x%.4x", languageId, languageId);
}

std::string GetUiLocaleName() {
  return UiLocaleNameForLanguageId(platform::userDefaultUiLanguage());
}

std::string GetFileVersionString(std::string_view path) {
  const auto version = platform::readFileVersion(path);
  if (!version) return {};
  return platform::formatText("%u.%u.%u.%u", (*version)[0], (*version)[1], (*version)[2], (*version)[3]);
}

// The length is counted in UTF-16 units although the text is UTF-8, so a character outside the
// basic plane counts twice: 129 plain letters are returned, 130 letters or 65 emoji give an empty
// string. A caller cannot tell a missing value from one that is present but empty or too long.
std::string ReadRegistryString(platform::registry::Root root, std::string_view subKey, std::string_view name) {
  auto value = platform::registry::readString(root, subKey, name);
  if (!value || platform::utf16Length(*value) >= kRegistryReadLimitUnits) return {};
  return *value;
}

// Passes the value on without the length check of the reading side, so a stored text of 130 units
// or more comes back empty from ReadRegistryString.
bool WriteRegistryString(platform::registry::Root root, std::string_view subKey, std::string_view name,
                         std::string_view value) {
  return platform::registry::writeString(root, subKey, name, value);
}

std::string WideToUtf8(std::string_view text) {
  return platform::toValidUtf8(text);
}
std::string WideToAnsi(std::string_view text) {
  return platform::toValidUtf8(text);
}

// Any number not listed, including 0 and negative ones, counts as "SEO". The list is separate from
// the switch in GetChannelTag, so a new paid site has to be entered in both.
std::string GetTrafficType(int siteId) {
  switch (siteId) {
    case 106:
    case 116:
    case 125:
    case 126:
      return "PPC";
    default:
      return "SEO";
  }
}

std::string GetChannelTag(int siteId, std::string_view downloadUrl) {
  const std::string url = platform::asciiLower(downloadUrl);
  const auto has = [&](std::string_view mark) { return url.find(mark) != std::string::npos; };
  switch (siteId) {
    case 101:
      return "QM";
    case 102:
      return "Vostra";
    case 103:
      return "Tool";
    case 105:
      return "Card";
    case 106:
      if (has("_bing_") || has("_bing.")) return "Bing";
      if (has("_yahoo_") || has("_yahoo.")) return "Yahoo";
      return "QMNET";
    case 111:
      return "Malvorne";
    case 114:
      return "RV";
    case 116:
      return "RVNET";
    case 118:
      return "ZHCN";
    case 123:
      return brand::kSiteName;
    case 124:
      return "Norrik";
    case 125:
      return brand::kSiteNetName;
    case 126:
      return has("_norrikbing.") ? "Vezirivor-bing" : "Vezirivor";
    case 127:
      return "MOBRA";
    default:
      return std::to_string(siteId);
  }
}

}  // namespace FuntionImpl
