/*
 * Parses the small text notations found in layout attributes by scanning from one equals sign and
 * its quotes to the next. Image strings and rectangles are strict and yield nothing on a fault,
 * while attribute lists keep what was read before it.
 */
#include "ImageString.h"

#include <cctype>
#include <sstream>

namespace skintest {

std::optional<std::array<int, 4>> parseRect(const std::string& text) {
  std::array<int, 4> r{};
  std::istringstream in(text);
  // Stream extraction skips blanks, so "1, 2,3,4" passes, but "1,2,3" and "1,2,3,4 5" fail.
  for (int i = 0; i < 4; ++i) {
    if (!(in >> r[i])) return std::nullopt;
    if (i < 3) {
      char comma = 0;
      if (!(in >> comma) || comma != ',') return std::nullopt;
    }
  }
  std::string rest;
  if (in >> rest) return std::nullopt;
  return r;
}

std::optional<ImageString> parseImageString(const std::string& text) {
  ImageString out;
  if (text.find('=') == std::string::npos) {
    if (text.empty()) return std::nullopt;
    out.file = text;
    return out;
  }
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    const std::size_t eq = text.find('=', i);
    // In "file='a.png'" eq is 4, the value starts at 6, close is 11 and scanning resumes at 12.
    if (eq == std::string::npos || eq + 1 >= text.size() || text[eq + 1] != '\'') return std::nullopt;
    const std::string key = text.substr(i, eq - i);
    const std::size_t close = text.find('\'', eq + 2);
    if (close == std::string::npos) return std::nullopt;
    const std::string value = text.substr(eq + 2, close - eq - 2);
    if (key == "file") {
      out.file = value;
    } else if (key == "source") {
      out.source = parseRect(value);
      if (!out.source) return std::nullopt;
    } else if (key == "corner") {
      out.corner = parseRect(value);
      if (!out.corner) return std::nullopt;
    } else if (key == "mask") {
      out.mask = value;
    } else if (key != "dest" && key != "fade") {
      // Keys dest and fade are accepted but their values dropped; an unknown key rejects the whole
      // string.
      return std::nullopt;
    }
    i = close + 1;
  }
  if (out.file.empty()) return std::nullopt;
  return out;
}

std::vector<std::pair<std::string, std::string>> parseAttributeList(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t eq = text.find('=', i);
    // The first malformed pair ends the list without an error.
    if (i >= text.size() || eq == std::string::npos || eq + 1 >= text.size() || text[eq + 1] != '"') break;
    const std::size_t close = text.find('"', eq + 2);
    if (close == std::string::npos) break;
    out.emplace_back(text.substr(i, eq - i), text.substr(eq + 2, close - eq - 2));
    i = close + 1;
  }
  return out;
}

}  // namespace skintest
