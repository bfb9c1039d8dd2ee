// The one URL encoding the service client and the analytics reporter use for
// query and form values: ASCII letters, digits and "-", "_", ".", "~" stay,
// a space becomes "+", every other byte becomes "%" and two upper-case
// hexadecimal digits. Header-only so the reporter can use it without the
// library's internals.
#pragma once

#include <string>
#include <string_view>

namespace weblog {

inline std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '-' ||
        byte == '_' || byte == '.' || byte == '~') {
      out += c;
    } else if (byte == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace weblog
