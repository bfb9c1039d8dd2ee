/*
 * Picks the redirect target, the size and the If-Range validator out of raw header text with plain
 * searches and no kept state. location and contentLength jump to the first case-sensitive match
 * anywhere in the text, while validator walks line by line through etagOf and lastModifiedOf,
 * which both rely on headerValue and so take a header name in any case.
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
  // Without the second test, an empty "Location:" line (colon 8, end 9) would make the length
  // below wrap to a huge number. For "Location: /a" colon is 8 and end 12, so two characters are
  // taken from offset 10.
  if (end == std::string_view::npos || colon + 2 > end) return std::string();
  return std::string(rest.substr(colon + 2, end - colon - 2));
}

std::int64_t contentLength(std::string_view text) {
  const std::size_t range = text.find("Content-Range:");
  if (range != std::string_view::npos) {
    std::string_view piece = text.substr(range);
    // Stops a slash in the server's name from passing for the one before the size. A range without
    // a slash gives 0, even if a Content-Length is present.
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

namespace {

// The value of a header line whose name matches (any case), without blanks
// around it or the line end; nullopt for another header.
std::optional<std::string_view> headerValue(std::string_view line, std::string_view name) {
  // The size test comes first so that the index after it is in range.
  if (line.size() <= name.size() || line[name.size()] != ':' ||
      !platform::iequalsAscii(line.substr(0, name.size()), name)) {
    return std::nullopt;
  }
  return platform::trimBlanks(line.substr(name.size() + 1));
}

}  // namespace

std::string etagOf(std::string_view line) {
  const auto value = headerValue(line, "ETag");
  // W/"abc" fails on its first character; the length test rejects a lone quote, which is both
  // first and last.
  if (!value || value->size() < 2 || value->front() != '"' || value->back() != '"') return {};
  return std::string(*value);
}

std::string lastModifiedOf(std::string_view line) {
  const auto value = headerValue(line, "Last-Modified");
  return value ? std::string(*value) : std::string();
}

std::string validator(std::string_view text) {
  std::string etag;
  std::string lastModified;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.size() >= 5 && platform::iequalsAscii(line.substr(0, 5), "HTTP/")) {
      // A new response of the chain: only the last one names the file.
      etag.clear();
      lastModified.clear();
    } else if (std::string e = etagOf(line); !e.empty()) {
      etag = std::move(e);
    } else if (std::string m = lastModifiedOf(line); !m.empty()) {
      lastModified = std::move(m);
    }
  }
  return etag.empty() ? lastModified : etag;
}

}  // namespace headertext
