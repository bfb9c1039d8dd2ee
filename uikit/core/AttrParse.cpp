/*
 * Turns attribute text into numbers, rectangles, colours, path keys and key/value pairs. The
 * number parsers never report bad input but fall back to a default, while parseColor returns false
 * and leaves its output alone. Lists go through numbers, whose result the callers pad or cut to
 * the size they need.
 */
#include "uikit/core/AttrParse.h"

#include <cctype>
#include <charconv>

namespace uikit::attr {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for negative char values, which bytes above 127 can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool parseBool(std::string_view s) {
  return equalsNoCase(s, "true") || s == "1";
}

int parseInt(std::string_view s, int fallback) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  int v = fallback;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  // Text after the digits is ignored, so "12px" gives 12; no digits or an overflow gives the
  // fallback.
  return res.ec == std::errc() ? v : fallback;
}

static std::vector<int> numbers(std::string_view s) {
  std::vector<int> out;
  size_t pos = 0;
  // Using <= lets an empty string or a trailing comma still yield an entry, so "" gives one 0.
  // Entries past the eighth are dropped.
  while (pos <= s.size() && out.size() < 8) {
    size_t comma = s.find(',', pos);
    if (comma == std::string_view::npos) comma = s.size();
    out.push_back(parseInt(s.substr(pos, comma - pos)));
    pos = comma + 1;
  }
  return out;
}

Rect parseRect(std::string_view s) {
  auto n = numbers(s);
  if (n.size() == 1) return {n[0], n[0], n[0], n[0]};
  // Missing sides become 0: "1,2" gives 1, 2, 0, 0.
  n.resize(4, 0);
  return {n[0], n[1], n[2], n[3]};
}

Size parseSize(std::string_view s) {
  auto n = numbers(s);
  n.resize(2, 0);
  return {n[0], n[1]};
}

bool parseColor(std::string_view s, Color& out) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  if (s.empty() || s.front() != '#') return false;
  s.remove_prefix(1);
  if (s.size() != 6 && s.size() != 8) return false;
  unsigned value = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), value, 16);
  // Parsing must reach the end, otherwise "#12345G" would pass as a shorter number.
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
  out = s.size() == 6 ? (0xFF000000u | value) : value;
  return true;
}

std::string normalizePath(std::string_view path) {
  std::string out = lower(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  while (out.starts_with("./")) out.erase(0, 2);
  while (out.starts_with('/')) out.erase(0, 1);
  return out;
}

std::vector<std::pair<std::string, std::string>> splitPairs(std::string_view s) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  };
  while (i < s.size()) {
    skipSpace();
    if (i >= s.size()) break;
    size_t keyStart = i;
    while (i < s.size() && s[i] != '=' && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    std::string key(s.substr(keyStart, i - keyStart));
    skipSpace();
    if (i >= s.size() || s[i] != '=') {
      // A word without "=" is stored as a value under an empty key: "a b=1" gives ("", "a") and
      // ("b", "1").
      out.emplace_back(std::string(), key);
      continue;
    }
    ++i;
    skipSpace();
    if (i < s.size() && (s[i] == '\'' || s[i] == '"')) {
      char quote = s[i++];
      size_t end = s.find(quote, i);
      // An unclosed quote takes the rest of the string; i then passes the end and stops the loop.
      if (end == std::string_view::npos) end = s.size();
      out.emplace_back(key, std::string(s.substr(i, end - i)));
      i = end + 1;
    } else {
      size_t start = i;
      while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      out.emplace_back(key, std::string(s.substr(start, i - start)));
    }
  }
  return out;
}

}  // namespace uikit::attr
