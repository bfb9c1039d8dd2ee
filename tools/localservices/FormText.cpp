/*
 * Turns form text back into names and values. formFields splits at the raw "&" and "=" and only
 * then calls formDecode on each piece, so an encoded %26 or %3D stays inside its value.
 */
#include "FormText.h"

#include <cctype>
#include <string>

namespace localsvc {

std::string formDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      // Both hex digits must be present: "%2" at the end or "%zz" is copied as it stands, so stoi
      // gets valid digits only.
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> formFields(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> fields;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    if (!part.empty()) {
      const std::size_t eq = part.find('=');
      // The first "=" splits: "a=b=c" gives "a" and "b=c". Without one, the whole part is the name
      // and the value is empty.
      fields.emplace_back(formDecode(part.substr(0, eq)),
                          eq == std::string::npos ? std::string() : formDecode(part.substr(eq + 1)));
    }
    start = end + 1;
  }
  return fields;
}

std::string fieldValue(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& key) {
  for (const auto& [name, value] : fields) {
    if (name == key) return value;
  }
  return "<missing>";
}

}  // namespace localsvc
