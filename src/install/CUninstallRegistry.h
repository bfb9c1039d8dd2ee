// The product's uninstall key in the registry store (HKLM
// "SoftWare\Microsoft\Windows\CurrentVersion\Uninstall\" + product), and the
// CDN failure count kept in it as "RequestTooMuchTimes".
//
// The count is one character, "0" + n: the tenth failure stores ":", which
// reads back as no number, so CDN addresses are tried again and the next
// failure stores "1". That wrap is deliberate and kept.
//
// The product name comes from the maker's service; it is made a single key
// name (no "\" or "/", not "." or "..") before it is used in the key path.
//
// Stateless apart from the store; any thread (the store locks).
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CUninstallRegistry {
 public:
  static constexpr const char* kUninstallRoot = "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  static constexpr const char* kCdnFailureValue = "RequestTooMuchTimes";
  static constexpr int kCdnForbiddenFrom = 4;

  explicit CUninstallRegistry(std::string_view softwareName);

  const std::string& keyPath() const { return key_; }

  // 1 with the text, 0 when the key or value cannot be read (or holds 130
  // UTF-16 units or more: the 260-byte buffer of the Windows version).
  int readUninstallValue(std::string_view name, std::string& text) const;
  // 1 on success, 0 otherwise.
  int writeUninstallValue(std::string_view name, std::string_view text) const;

  // True when the stored count, read as a decimal number, is 4 or more.
  bool isCdnForbidden() const;
  // One more CDN failure.
  void countCdnFailure() const;

 private:
  std::string key_;
};
