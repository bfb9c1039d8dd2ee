// Parsing of the value types of layout attributes (see LAYOUT.md). Pure
// functions, callable from any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "uikit/core/Geometry.h"

namespace uikit::attr {

std::string lower(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);
bool parseBool(std::string_view s);
int parseInt(std::string_view s, int fallback = 0);
// "l,t,r,b"; a single number fills all four (bordersize="1").
Rect parseRect(std::string_view s);
Size parseSize(std::string_view s);
// "#RRGGBB" (opaque) or "#AARRGGBB"; false when it is neither.
bool parseColor(std::string_view s, Color& out);
// Archive path key: lower case, "/" separators, no leading "./" or "/".
std::string normalizePath(std::string_view path);
// Splits key='value' lists of image strings and name="value" lists of
// Default values. Unquoted tokens become a pair with an empty key.
std::vector<std::pair<std::string, std::string>> splitPairs(std::string_view s);

}  // namespace uikit::attr
