// Form text as the analytics hits and the exception report send it.
// Pure functions; any thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace localsvc {

// "a+b%26c" -> "a b&c".
std::string formDecode(const std::string& text);
// The "k=v&k2=v2" pairs of a form text, in order, decoded.
std::vector<std::pair<std::string, std::string>> formFields(const std::string& text);
// The value of the first field named key, or "<missing>" (so a test's
// failure message says that it was absent).
std::string fieldValue(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& key);

}  // namespace localsvc
