#include "engine/HeaderText.h"

#include "platform/Text.h"

namespace headertext {

std::optional<std::string> location(std::string_view text) {
  const std::size_t at = text.find("Location:");
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(at);
  const std::size_t colon = rest.find(':');
  const std::size_t end = rest.find("\r\n");
  if (end == std::string_view::npos || colon + 2 > end) return std::string();
  return std::string(rest.substr(colon + 2, end - colon - 2));
}

std::int64_t contentLength(std::string_view text) {
  const std::size_t range = text.find("Content-Range:");
  if (range != std::string_view::npos) {
    std::string_view piece = text.substr(range);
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

}  // namespace headertext
