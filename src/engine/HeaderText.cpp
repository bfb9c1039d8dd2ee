/*
 * Reads sizes, redirect targets and entity tags from header text. location and contentLength take
 * the first match in the whole text, case included, while lastValue goes line by line and forgets
 * earlier responses. strongEtag chains lastValue, entityTag and isStrongTag, so it yields a tag
 * only from the last response.
 */
#include "engine/HeaderText.h"

#include "platform/Text.h"

namespace headertext {

std::optional<std::string> location(std::string_view text) {
  const std::size_t at = text.find("Location:");
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(at);
  const std::size_t colon = rest.find(':');
  const std::size_t end = rest.find("\r\n");
  // Two characters are skipped, the colon and a blank: in "Location: /a" the colon is at 8 and the
  // line ends at 12, leaving 12 - 8 - 2 = 2. With nothing after the colon, 10 > 9 returns here
  // before the count could wrap.
  if (end == std::string_view::npos || colon + 2 > end) return std::string();
  return std::string(rest.substr(colon + 2, end - colon - 2));
}

std::int64_t contentLength(std::string_view text) {
  const std::size_t range = text.find("Content-Range:");
  if (range != std::string_view::npos) {
    std::string_view piece = text.substr(range);
    // Without the cut, a Content-Range that has no slash would take its number from a later one,
    // such as that in "Server: nginx/1.2".
    const std::size_t server = piece.find("Server:");
    if (server != std::string_view::npos) piece = piece.substr(0, server);
    const std::size_t slash = piece.find('/');
    if (slash == std::string_view::npos) return 0;
    return platform::toInt64OrZero(piece.substr(slash + 1));
  }
  const std::size_t length = text.find("Content-Length:");
  if (length == std::string_view::npos) return 0;
  const std::string_view rest = text.substr(length);
  return platform::toInt64OrZero(rest.substr(rest.find(':') + 1));
}

std::optional<std::string_view> lineValue(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':' ||
      !platform::iequalsAscii(line.substr(0, name.size()), name)) {
    return std::nullopt;
  }
  return platform::trimBlanks(line.substr(name.size() + 1));
}

std::string lastValue(std::string_view text, std::string_view name) {
  std::string value;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.size() >= 5 && platform::iequalsAscii(line.substr(0, 5), "HTTP/")) {
      // A new response of the chain: only the last one speaks for the file.
      value.clear();
    } else if (const auto v = lineValue(line, name)) {
      value = std::string(*v);
    }
  }
  return value;
}

std::string entityTag(std::string_view value) {
  const std::string_view quoted =
      value.size() >= 2 && (value[0] == 'W' || value[0] == 'w') && value[1] == '/' ? value.substr(2) : value;
  // The size is checked first, as a lone quote would otherwise pass as both front and back.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return {};
  return std::string(value);
}

bool isStrongTag(std::string_view tag) {
  return !tag.empty() && tag.front() == '"';
}

bool sameOpaqueTag(std::string_view a, std::string_view b) {
  // Dropping two characters takes off the W/, so W/"x" equals "x". Tags must have the form
  // entityTag returns, as substr throws on a single unquoted character.
  auto opaque = [](std::string_view t) { return isStrongTag(t) ? t : t.substr(t.empty() ? 0 : 2); };
  return !a.empty() && !b.empty() && opaque(a) == opaque(b);
}

std::string strongEtag(std::string_view text) {
  std::string tag = entityTag(lastValue(text, "ETag"));
  return isStrongTag(tag) ? tag : std::string();
}

bool isTransformingEncoding(std::string_view coding) {
  coding = platform::trimBlanks(coding);
  return !coding.empty() && !platform::iequalsAscii(coding, "identity");
}

}  // namespace headertext
