/*
 * Checks that a text is a web address and then starts an opener program on it, without waiting for
 * that program. The configured opener comes first, then xdg-open, then gio; a refused address or a
 * failed start gives false.
 */
#include "platform/UrlOpener.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/Process.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace platform {

bool isWebAddress(std::string_view url) {
  const std::string lower = asciiLower(url.substr(0, 8));
  std::size_t schemeLength = 0;
  if (lower.starts_with("http://")) schemeLength = 7;
  if (lower.starts_with("https://")) schemeLength = 8;
  if (schemeLength == 0 || url.size() <= schemeLength) return false;
  const char host = url[schemeLength];
  if (host == '/' || host == '?' || host == '#') return false;
  for (const char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  return isValidUtf8(url);
}

bool openWebAddress(std::string_view url) {
  if (!isWebAddress(url)) return false;
  const std::string address(url);
  std::string program = setting(settings::kUrlOpener);
  std::vector<std::string> args;
  if (!program.empty()) {
    // The first argument is the program's own name, the address follows as one argument.
    args = {program, address};
  } else if (::access("/usr/bin/xdg-open", X_OK) == 0) {
    program = "/usr/bin/xdg-open";
    args = {"xdg-open", address};
  } else if (::access("/usr/bin/gio", X_OK) == 0) {
    program = "/usr/bin/gio";
    args = {"gio", "open", address};
  } else {
    return false;
  }
  SpawnOptions options;
  options.newSession = true;
  std::optional<ChildProcess> child = ChildProcess::start(program, args, options);
  if (!child) return false;
  child->detach();
  return true;
}

}  // namespace platform
