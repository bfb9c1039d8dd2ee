/*
 * Reads the system's display name from an os-release file and its word size from uname.
 * osDisplayName() scans the file line by line and passes the values it wants through unquote().
 */
#include "platform/OsInfo.h"

#include <sys/utsname.h>

#include <fstream>
#include <string>

#include "platform/Text.h"

namespace platform {
namespace {

std::string unquote(std::string_view value) {
  value = trimBlanks(value);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash is dropped and the character after it kept; a backslash at the very end stays.
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    out += value[i];
  }
  return toValidUtf8(out);
}

}  // namespace

std::string osDisplayName(std::string_view osReleasePath) {
  std::ifstream in;
  if (!osReleasePath.empty()) {
    in.open(std::string(osReleasePath));
  } else {
    in.open("/etc/os-release");
    if (!in) in.open("/usr/lib/os-release");
  }
  std::string pretty, name, line;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) == 0) pretty = unquote(std::string_view(line).substr(12));
    // Matches only at the start of the line, so PRETTY_NAME= is not taken for NAME=.
    if (line.rfind("NAME=", 0) == 0) name = unquote(std::string_view(line).substr(5));
  }
  return pretty.empty() ? name : pretty;
}

bool is64BitOs() {
  utsname u{};
  if (uname(&u) != 0) return sizeof(void*) == 8;
  const std::string_view machine = u.machine;
  // x86_64 and aarch64 contain 64; s390x is a 64-bit machine name without it.
  return machine.find("64") != std::string_view::npos || machine == "s390x";
}

}  // namespace platform
