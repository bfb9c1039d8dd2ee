/*
 * Reads a language layout in one pass and sorts its labels into window texts and terminal texts,
 * collecting structural problems as messages. A wrong outer structure or a page out of place ends
 * the load and keeps what was read so far, while a bad label is noted and skipped. Nothing is
 * thrown for these problems, so the faults have to be checked before the items are relied on.
 */
#include "LanguageFile.h"

#include <tinyxml2.h>

#include <cstring>

namespace qm::skintest {

LanguageFile::LanguageFile(const std::string& path) {
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
    faults_.push_back("does not parse: " + std::string(doc.ErrorStr()));
    return;
  }
  const tinyxml2::XMLElement* root = doc.RootElement();
  if (root == nullptr || std::strcmp(root->Name(), "VerticalLayout") != 0) {
    faults_.push_back("root element is not VerticalLayout");
    return;
  }
  const tinyxml2::XMLElement* language = root->FirstChildElement();
  if (language == nullptr || std::strcmp(language->Name(), "VerticalLayout") != 0 ||
      language->NextSiblingElement() != nullptr) {
    faults_.push_back("root must hold exactly one VerticalLayout");
    return;
  }
  if (const char* name = language->Attribute("name")) layoutName_ = name;

  // The terminal page holds the texts only the command-line installer shows;
  // it comes last so the windows' pages keep their designed place.
  static const char* const kPages[] = {"install_page", "message_page", "terminal_page"};
  const tinyxml2::XMLElement* page = language->FirstChildElement();
  // Pages are matched by position. If message_page is missing, terminal_page stands in its place,
  // one fault is recorded and only the install_page items remain.
  for (const char* wanted : kPages) {
    std::vector<LanguageItem>& into = std::strcmp(wanted, "terminal_page") == 0 ? terminalItems_ : items_;
    if (page == nullptr || std::strcmp(page->Name(), "VerticalLayout") != 0 || page->Attribute("name") == nullptr ||
        std::strcmp(page->Attribute("name"), wanted) != 0) {
      faults_.push_back(std::string("expected VerticalLayout \"") + wanted + "\"");
      return;
    }
    for (const tinyxml2::XMLElement* label = page->FirstChildElement(); label != nullptr;
         label = label->NextSiblingElement()) {
      const char* name = label->Attribute("name");
      const char* text = label->Attribute("text");
      if (std::strcmp(label->Name(), "Label") != 0 || name == nullptr || text == nullptr) {
        faults_.push_back(std::string("in ") + wanted + ": element without Label name/text");
        continue;
      }
      // The strings are copied into the item, which must outlive the document local to this
      // constructor.
      into.push_back({wanted, name, text});
    }
    page = page->NextSiblingElement();
  }
  // Reached only when all three pages matched, so this reports extra elements and not a shifted
  // order.
  if (page != nullptr) faults_.push_back("unexpected element after terminal_page");
}

}  // namespace qm::skintest
