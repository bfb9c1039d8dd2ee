#pragma once
// The sixteen interface languages in list order, with what the skin's text data
// needs to know about each: its file, its licence control and the height the
// licence panel gets for it, and the language tag Pango shapes it with.

#include <ostream>
#include <string>
#include <vector>

namespace qm::skintest {

struct LanguageInfo {
  int index;
  std::string eventName;       // "English", "ChineseTrad", ...
  std::string fileName;        // inside "language/"
  std::string licenceControl;  // rich edit on the licence page
  int licenceHeight;           // fixed height of the licence layout, pixels
  std::string pangoLanguage;   // BCP 47 tag; keeps Han text in the right regional glyph shapes
};

// Lets test output name a language instead of dumping its bytes.
inline void PrintTo(const LanguageInfo& language, std::ostream* out) {
  *out << language.eventName;
}

class LanguageTable {
 public:
  static const std::vector<LanguageInfo>& all();
  static std::string skinDir();  // source folder of the skin package
};

}  // namespace qm::skintest
