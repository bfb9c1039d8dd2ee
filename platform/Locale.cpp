#include "platform/Locale.h"

#include <cstdlib>
#include <string>

#include "platform/Text.h"

namespace platform {
namespace {

// A name is compared as a whole, so an entry with a modifier, such as sr_RS@latin, is reached only
// by a lookup that includes the modifier. Two names may share an id, as nb_NO and no_NO do.
struct LocaleEntry {
  std::string_view name;  // "ll_CC", "ll_CC@modifier" or "ll" (the language's main id)
  std::uint16_t id;
};

// Territories first, then each language's main id.
constexpr LocaleEntry kLocales[] = {
    {"ar_SA", 0x0401},
    {"ar_IQ", 0x0801},
    {"ar_EG", 0x0C01},
    {"ar_LY", 0x1001},
    {"ar_DZ", 0x1401},
    {"ar_MA", 0x1801},
    {"ar_TN", 0x1C01},
    {"ar_OM", 0x2001},
    {"ar_YE", 0x2401},
    {"ar_SY", 0x2801},
    {"ar_JO", 0x2C01},
    {"ar_LB", 0x3001},
    {"ar_KW", 0x3401},
    {"ar_AE", 0x3801},
    {"ar_BH", 0x3C01},
    {"ar_QA", 0x4001},
    {"bg_BG", 0x0402},
    {"ca_ES", 0x0403},
    {"zh_TW", 0x0404},
    {"zh_CN", 0x0804},
    {"zh_HK", 0x0C04},
    {"zh_SG", 0x1004},
    {"zh_MO", 0x1404},
    {"cs_CZ", 0x0405},
    {"da_DK", 0x0406},
    {"de_DE", 0x0407},
    {"de_CH", 0x0807},
    {"de_AT", 0x0C07},
    {"de_LU", 0x1007},
    {"de_LI", 0x1407},
    {"el_GR", 0x0408},
    {"en_US", 0x0409},
    {"en_GB", 0x0809},
    {"en_AU", 0x0C09},
    {"en_CA", 0x1009},
    {"en_NZ", 0x1409},
    {"en_IE", 0x1809},
    {"en_ZA", 0x1C09},
    {"en_JM", 0x2009},
    {"en_BZ", 0x2809},
    {"en_TT", 0x2C09},
    {"en_ZW", 0x3009},
    {"en_PH", 0x3409},
    {"es_ES", 0x0C0A},
    {"es_MX", 0x080A},
    {"es_GT", 0x100A},
    {"es_CR", 0x140A},
    {"es_PA", 0x180A},
    {"es_DO", 0x1C0A},
    {"es_VE", 0x200A},
    {"es_CO", 0x240A},
    {"es_PE", 0x280A},
    {"es_AR", 0x2C0A},
    {"es_EC", 0x300A},
    {"es_CL", 0x340A},
    {"es_UY", 0x380A},
    {"es_PY", 0x3C0A},
    {"es_BO", 0x400A},
    {"es_SV", 0x440A},
    {"es_HN", 0x480A},
    {"es_NI", 0x4C0A},
    {"es_PR", 0x500A},
    {"fi_FI", 0x040B},
    {"fr_FR", 0x040C},
    {"fr_BE", 0x080C},
    {"fr_CA", 0x0C0C},
    {"fr_CH", 0x100C},
    {"fr_LU", 0x140C},
    {"fr_MC", 0x180C},
    {"he_IL", 0x040D},
    {"hu_HU", 0x040E},
    {"is_IS", 0x040F},
    {"it_IT", 0x0410},
    {"it_CH", 0x0810},
    {"ja_JP", 0x0411},
    {"ko_KR", 0x0412},
    {"nl_NL", 0x0413},
    {"nl_BE", 0x0813},
    {"nb_NO", 0x0414},
    {"no_NO", 0x0414},
    {"nn_NO", 0x0814},
    {"pl_PL", 0x0415},
    {"pt_BR", 0x0416},
    {"pt_PT", 0x0816},
    {"ro_RO", 0x0418},
    {"ru_RU", 0x0419},
    {"hr_HR", 0x041A},
    {"sr_RS@latin", 0x081A},
    {"sr_RS", 0x0C1A},
    {"sk_SK", 0x041B},
    {"sq_AL", 0x041C},
    {"sv_SE", 0x041D},
    {"sv_FI", 0x081D},
    {"th_TH", 0x041E},
    {"tr_TR", 0x041F},
    {"ur_PK", 0x0420},
    {"ur_IN", 0x0820},
    {"id_ID", 0x0421},
    {"uk_UA", 0x0422},
    {"be_BY", 0x0423},
    {"sl_SI", 0x0424},
    {"et_EE", 0x0425},
    {"lv_LV", 0x0426},
    {"lt_LT", 0x0427},
    {"fa_IR", 0x0429},
    {"vi_VN", 0x042A},
    {"hy_AM", 0x042B},
    {"az_AZ", 0x042C},
    {"az_AZ@cyrillic", 0x082C},
    {"eu_ES", 0x042D},
    {"mk_MK", 0x042F},
    {"af_ZA", 0x0436},
    {"ka_GE", 0x0437},
    {"fo_FO", 0x0438},
    {"hi_IN", 0x0439},
    {"ms_MY", 0x043E},
    {"ms_BN", 0x083E},
    {"kk_KZ", 0x043F},
    {"ky_KG", 0x0440},
    {"sw_KE", 0x0441},
    {"uz_UZ", 0x0443},
    {"uz_UZ@cyrillic", 0x0843},
    {"tt_RU", 0x0444},
    {"bn_IN", 0x0445},
    {"pa_IN", 0x0446},
    {"gu_IN", 0x0447},
    {"or_IN", 0x0448},
    {"ta_IN", 0x0449},
    {"te_IN", 0x044A},
    {"kn_IN", 0x044B},
    {"ml_IN", 0x044C},
    {"as_IN", 0x044D},
    {"mr_IN", 0x044E},
    {"sa_IN", 0x044F},
    {"mn_MN", 0x0450},
    {"gl_ES", 0x0456},
    {"kok_IN", 0x0457},
    {"syr_SY", 0x045A},
    {"dv_MV", 0x0465},
    // Main id of each language, for territories not listed above.
    {"ar", 0x0401},
    {"bg", 0x0402},
    {"ca", 0x0403},
    {"zh", 0x0804},
    {"cs", 0x0405},
    {"da", 0x0406},
    {"de", 0x0407},
    {"el", 0x0408},
    {"en", 0x0409},
    {"es", 0x0C0A},
    {"fi", 0x040B},
    {"fr", 0x040C},
    {"he", 0x040D},
    {"hu", 0x040E},
    {"is", 0x040F},
    {"it", 0x0410},
    {"ja", 0x0411},
    {"ko", 0x0412},
    {"nl", 0x0413},
    {"nb", 0x0414},
    {"no", 0x0414},
    {"nn", 0x0814},
    {"pl", 0x0415},
    {"pt", 0x0416},
    {"ro", 0x0418},
    {"ru", 0x0419},
    {"hr", 0x041A},
    {"sr", 0x0C1A},
    {"sk", 0x041B},
    {"sq", 0x041C},
    {"sv", 0x041D},
    {"th", 0x041E},
    {"tr", 0x041F},
    {"ur", 0x0420},
    {"id", 0x0421},
    {"uk", 0x0422},
    {"be", 0x0423},
    {"sl", 0x0424},
    {"et", 0x0425},
    {"lv", 0x0426},
    {"lt", 0x0427},
    {"fa", 0x0429},
    {"vi", 0x042A},
    {"hy", 0x042B},
    {"az", 0x042C},
    {"eu", 0x042D},
    {"mk", 0x042F},
    {"af", 0x0436},
    {"ka", 0x0437},
    {"fo", 0x0438},
    {"hi", 0x0439},
    {"ms", 0x043E},
    {"kk", 0x043F},
    {"ky", 0x0440},
    {"sw", 0x0441},
    {"uz", 0x0443},
    {"tt", 0x0444},
    {"bn", 0x0445},
    {"pa", 0x0446},
    {"gu", 0x0447},
    {"or", 0x0448},
    {"ta", 0x0449},
    {"te", 0x044A},
    {"kn", 0x044B},
    {"ml", 0x044C},
    {"as", 0x044D},
    {"mr", 0x044E},
    {"sa", 0x044F},
    {"mn", 0x0450},
    {"gl", 0x0456},
    {"kok", 0x0457},
    {"syr", 0x045A},
    {"dv", 0x0465},
};

// Returns 0 when no entry matches, which callers can test as false because no entry has the id 0.
// The scan stops at the first match, so a second entry with the same name would have no effect.
std::uint16_t find(std::string_view name) {
  for (const LocaleEntry& e : kLocales) {
    if (iequalsAscii(e.name, name)) return e.id;
  }
  return 0;
}

}  // namespace

// For sr_RS.UTF-8@latin the modifier is @latin and the name sr_RS, and the lookup of sr_RS@latin
// gives 0x081A. For de_XX the full name is not in the table, and de gives 0x0407.
std::uint16_t languageIdForLocale(std::string_view locale) {
  // "ll_CC.charset@modifier": the charset plays no part.
  std::string_view modifier;
  // The modifier is taken off before the charset because it comes last; cutting at the dot first
  // would lose it. It keeps its @, so it can be appended to the name just as the table spells it.
  if (const auto at = locale.find('@'); at != std::string_view::npos) {
    modifier = locale.substr(at);
    locale = locale.substr(0, at);
  }
  if (const auto dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
  // Tested after the cuts, so C.UTF-8 counts as C too.
  if (locale.empty() || locale == "C" || locale == "POSIX") return 0x0409;
  std::string name(locale);
  // The table uses underscores, so de-CH is looked up as de_CH.
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  if (!modifier.empty()) {
    // An unknown modifier is no failure: de_DE@euro goes on to de_DE.
    if (const std::uint16_t id = find(name + std::string(modifier))) return id;
  }
  if (const std::uint16_t id = find(name)) return id;
  const std::string language = name.substr(0, name.find('_'));
  if (const std::uint16_t id = find(language)) return id;
  return kUnknownLanguageId;
}

std::uint16_t userDefaultUiLanguage() {
  // The first variable that is set and not empty decides, even if its language turns out to be
  // unknown. With only LANG=fr_CA.UTF-8 set the result is 0x0C0C.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(variable); value && *value) return languageIdForLocale(value);
  }
  return 0x0409;
}

}  // namespace platform
