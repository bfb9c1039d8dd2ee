#include "ProductLanguage.h"

#include <algorithm>

#include "brand/Brand.h"
#include "language/LanguageTable.h"
#include "platform/Registry.h"

namespace mainwnd {

namespace {

using platform::registry::Root;

constexpr const char* kUninstallWow = "SoftWare\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kUninstall = "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// One key component: not empty, not "." or "..", no separator, no control
// character.
bool isSingleKeyComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Where char is signed, a UTF-8 byte such as 0xE3 would be negative and pass for a control
    // character; the cast keeps it at 227.
    const auto u = static_cast<unsigned char>(c);
    return c == '\\' || c == '/' || u < 0x20 || u == 0x7f;
  });
}

std::string localeCode(int index) {
  switch (index) {
    case 1:
      return "ja_JP";
    case 2:
      return "zh_CN";
    case 3:
      return "es_ES";
    case 4:
      return "de_DE";
    case 5:
      return "fr_FR";
    case 6:
      return "ru_RU";
    case 7:
      return "pt_BR";
    case 10:
      return "zh_TW";
    default:
      return "en_US";
  }
}

}  // namespace

ProductLanguageValue productLanguageValue(std::int32_t downloaderId, std::string_view softwareName, int languageIndex) {
  ProductLanguageValue value;
  if (downloaderId == 104) {
    value.key = "Software\\Malvorne\\Reel Transmuter";
    value.name = "kCurrentLanguage";
    value.text = languageIndex == 2 ? "Chinese" : "English";
    return value;
  }
  if (downloaderId >= 113 && downloaderId <= 115) {
    // The maker's own product of these ids keeps its language here.
    value.key = std::string("Software\\") + brand::kMakerName + "\\Peltrix";
    value.name = "Lang";
    value.text = localeCode(languageIndex);
    return value;
  }
  value.currentUser = false;
  if (!isSingleKeyComponent(softwareName)) return value;
  std::string root;
  if (platform::registry::keyExists(Root::LocalMachine, kUninstallWow)) {
    root = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  } else if (platform::registry::keyExists(Root::LocalMachine, kUninstall)) {
    root = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  } else {
    return value;
  }
  value.key = root + "{" + std::string(softwareName) + "}_is1";
  value.name = "Inno Setup: Language";
  // Japanese is always "ja" here, whatever code the setup was given.
  value.text = std::string(language::at(languageIndex).code);
  return value;
}

int WriteProductLanguage(std::int32_t downloaderId, std::string_view softwareName, int languageIndex) {
  const ProductLanguageValue value = productLanguageValue(downloaderId, softwareName, languageIndex);
  if (value.key.empty()) return 0;
  const Root root = value.currentUser ? Root::CurrentUser : Root::LocalMachine;
  if (!platform::registry::createKey(root, value.key)) return 0;
  return platform::registry::writeString(root, value.key, value.name, value.text) ? 1 : 0;
}

}  // namespace mainwnd
