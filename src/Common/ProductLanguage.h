// After a successful install the product is told the language the user
// chose, where the product reads it: one registry value, whose key and
// format depend on the product (its downloader id).
//
// Any thread (the registry store is thread-safe); called by the install
// thread after the setup has finished.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mainwnd {

// The value written, for tests and the log.
struct ProductLanguageValue {
  std::string key;  // below the root named by `currentUser`
  std::string name;
  std::string text;
  bool currentUser = true;
};

// What WriteProductLanguage writes for a product and language; nothing (an
// empty key) when the product's uninstall key cannot be named: neither
// uninstall root exists, or Software_name is not one plain key component
// (it comes from the maker's service, and must not reach another key).
ProductLanguageValue productLanguageValue(std::int32_t downloaderId, std::string_view softwareName, int languageIndex);

// Writes it; 1 when written, 0 otherwise (nothing is reported).
int WriteProductLanguage(std::int32_t downloaderId, std::string_view softwareName, int languageIndex);

}  // namespace mainwnd
