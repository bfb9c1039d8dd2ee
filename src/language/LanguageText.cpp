/*
 * Looks up display texts by language, page and item in XML read from a skin package.
 * LoadLanguageText goes through LoadLanguagePage, which obtains the built-in package and passes it
 * to readPage; that one parses the file, finds the page at any depth and copies its labels.
 * Failures on the way give an empty result without a message, so callers cannot tell a missing
 * text from an empty one. withoutMarkup works separately, on a text already read.
 */
#include "language/LanguageText.h"

#include <tinyxml2.h>

#include "language/LanguageTable.h"
#include "platform/Text.h"
#include "uikit/core/SkinPackage.h"
#include "uikit/frame/UiApplication.h"

namespace language {
namespace {

constexpr std::string_view kPackageType = "ZIPRES";
constexpr int kPackageId = 138;

bool hasName(const tinyxml2::XMLElement* element, std::string_view name) {
  const char* value = element->Attribute("name");
  return value != nullptr && name == value;
}

// The first element below `parent` (depth first) with that name.
const tinyxml2::XMLElement* findByName(const tinyxml2::XMLElement* parent, std::string_view name) {
  for (auto* child = parent->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (hasName(child, name)) return child;
    // A child is tested before its own descendants, and those before its next sibling. `parent`
    // itself is not tested.
    if (auto* found = findByName(child, name)) return found;
  }
  return nullptr;
}

}  // namespace

std::vector<Item> readPage(const uikit::SkinPackage& package, int languageIndex, std::string_view page) {
  std::vector<Item> items;
  std::string xml;
  if (!package.read("language/" + std::string(at(languageIndex).fileName), xml)) return items;
  tinyxml2::XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr) return items;
  const tinyxml2::XMLElement* group = findByName(doc.RootElement(), page);
  if (group == nullptr) return items;
  for (auto* label = group->FirstChildElement(); label != nullptr; label = label->NextSiblingElement()) {
    const char* name = label->Attribute("name");
    if (name == nullptr) continue;
    const char* text = label->Attribute("text");
    // A label without "text" stays in the list with an empty text. The strings are copied because
    // the attribute pointers belong to `doc`, which ends with this call.
    items.push_back({name, platform::toValidUtf8(text ? text : "")});
  }
  return items;
}

std::vector<Item> LoadLanguagePage(std::string_view page, int languageIndex) {
  std::string error;
  const auto package = uikit::UiApplication::package(std::string(kPackageType), kPackageId, error);
  if (!package) return {};
  return readPage(*package, languageIndex, page);
}

std::string LoadLanguageText(std::string_view page, std::string_view item, int languageIndex) {
  for (Item& entry : LoadLanguagePage(page, languageIndex)) {
    // Among items of the same name the first in the file wins.
    if (entry.name == item) return std::move(entry.text);
  }
  return {};
}

std::string withoutMarkup(std::string_view marked) {
  std::string out;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    if (marked[i] != '{') {
      out += marked[i];
      continue;
    }
    // "a{f 1}b{n}c" gives "ab", a line break and "c". A "{" that is never closed drops the rest:
    // "ab{c" gives "ab".
    const std::size_t close = marked.find('}', i);
    if (close == std::string_view::npos) break;
    if (marked.substr(i, close - i + 1) == "{n}") out += '\n';
    i = close;
  }
  return out;
}

}  // namespace language
