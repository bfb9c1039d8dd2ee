// The sixteen interface languages, in the order of the language list, with
// every fact the installer keeps about each: the setup's language code, the
// list text, the name the analytics events carry, the language file, the
// licence control and its height, the product-page label, the tag text is
// shaped with; and the country table that picks the start-up language from
// the user's interface language id.
//
// This is the one place these facts live: the windows, the terminal view,
// the install road, the skin tools and the tests all read them from here.
// Constant data; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace language {

inline constexpr int kCount = 16;
inline constexpr int kEnglish = 0;

struct Language {
  int index;
  std::string_view code;              // setup's /LANG= code; also the command line's --language
  std::string_view listText;          // item text of "language_combox"
  std::string_view eventName;         // "SetLanguage" label, "ChangeLanguageTo" suffix
  std::string_view fileName;          // inside "language/" of the skin package
  std::string_view licenceControl;    // rich edit on the licence page
  int licenceHeight;                  // fixed height of "license_text_layout"
  std::string_view productPageLabel;  // configuration label with the product's web page
  std::string_view fontLanguage;      // BCP 47 tag: keeps Han text in its regional glyph shapes
};

std::span<const Language> all();
// The language of an index; an index outside 0..15 gives English.
const Language& at(int index);
// Index of a setup code ("en", "zhcn"; "jp" too), of a file's stem
// ("japanese", "nederland") or of a number text "0".."15"; -1 when none.
int indexOf(std::string_view text);

// The setup's /LANG= code: the table's code, except that some downloaders
// want "jp" for Japanese (117-120 and 122-125).
std::string setupCode(int index, std::int32_t downloaderId);

// One row of the country table: a Windows language id, the language it
// picks, the country name the "Country" event reports (spelled as it always was).
struct Country {
  std::uint16_t languageId;
  int languageIndex;
  std::string_view name;
};
std::span<const Country> countries();

struct CountryAndLanguage {
  std::string country;
  int languageIndex = kEnglish;
};
// Country and start-up language of a language id; an id outside the table
// gives "Unknown--<decimal id>" and English.
CountryAndLanguage countryFor(std::uint16_t languageId);

}  // namespace language
