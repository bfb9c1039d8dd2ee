// The kit's image strings: a plain path, or key='value' pairs (file, source,
// corner, mask, dest, fade).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace skintest {

struct ImageString {
  std::string file;
  std::optional<std::array<int, 4>> source;
  std::optional<std::array<int, 4>> corner;
  std::optional<std::string> mask;
};

// Nothing when the text is neither a plain path nor a well-formed pair list.
std::optional<ImageString> parseImageString(const std::string& text);

// An attribute list as written in a Default's value: name="value" pairs.
std::vector<std::pair<std::string, std::string>> parseAttributeList(const std::string& text);

// "l,t,r,b" into four numbers.
std::optional<std::array<int, 4>> parseRect(const std::string& text);

}  // namespace skintest
