#include "LanguageTable.h"

namespace qm::skintest {

const std::vector<LanguageInfo>& LanguageTable::all() {
  static const std::vector<LanguageInfo> table = {
      {0, "English", "language_english.xml", "license_english", 1195, "en"},
      {1, "Japanese", "language_japanese.xml", "license_japanese", 1095, "ja"},
      {2, "Chinese", "language_chinese.xml", "license_chinese", 970, "zh-cn"},
      {3, "Spanish", "language_spanish.xml", "license_spanish", 1165, "es"},
      {4, "German", "language_german.xml", "license_german", 1210, "de"},
      {5, "French", "language_french.xml", "license_french", 1135, "fr"},
      {6, "Russian", "language_russian.xml", "license_russian", 1150, "ru"},
      {7, "Portuguese", "language_portuguese.xml", "license_portuguese", 1070, "pt-br"},
      {8, "Arabic", "language_arabic.xml", "license_arabic", 1070, "ar"},
      {9, "Italiano", "language_italiano.xml", "license_italiano", 1070, "it"},
      {10, "ChineseTrad", "language_chinesetrad.xml", "license_chinesetrad", 970, "zh-tw"},
      {11, "Korean", "language_korean.xml", "license_korean", 1000, "ko"},
      {12, "Nederlands", "language_nederland.xml", "license_nederlands", 1210, "nl"},
      {13, "Indonesian", "language_indonesian.xml", "license_indonesian", 1195, "id"},
      {14, "Turkish", "language_turkish.xml", "license_turkish", 1195, "tr"},
      {15, "Hindi", "language_hindi.xml", "license_hindi", 1195, "hi"},
  };
  return table;
}

std::string LanguageTable::skinDir() { return QM_SKIN_DIR; }

}  // namespace qm::skintest
