// Reads the texts of the language files of the skin package: the one reader
// behind the main window's language, the message box, the terminal view and
// the skin tools.
//
// A language file is a layout: a root, the language's own layout, the pages
// ("install_page", "message_page") and in each page one label per item with
// its "name" and "text". Every call parses the file anew; nothing is cached,
// so a package replaced under a test is read as it is now.
//
// Threads: any thread (the package serialises its reads).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace uikit {
class SkinPackage;
}

namespace language {

struct Item {
  std::string name;
  std::string text;  // as in the file, markup included; valid UTF-8
};

// The items of one page of a language's file, in file order. Empty when the
// file is missing or cannot be parsed, or has no such page.
std::vector<Item> readPage(const uikit::SkinPackage& package, int languageIndex, std::string_view page);

// The same from the package linked into the program ("ZIPRES" 138).
std::vector<Item> LoadLanguagePage(std::string_view page, int languageIndex);

// The text of one item; empty when the file, the page or the item is missing.
std::string LoadLanguageText(std::string_view page, std::string_view item, int languageIndex);

// The text without the skin's inline markup ("{f 1}", "{c #hex}", "{a}"...);
// "{n}" becomes a line break. For places that show plain text.
std::string withoutMarkup(std::string_view marked);

}  // namespace language
