/*
 * Builds the process list by walking the numeric folders of /proc and asking processExeName for
 * each pid. That function tries the exe link first and the command line second, and both helpers
 * report failure as an empty name. No state is kept between calls, so each result is a fresh look.
 */
#include "platform/ProcessList.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <string_view>

namespace platform {
namespace {

std::string baseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string fromExeLink(const std::string& dir) {
  char target[4096];
  // readlink writes no terminating zero, so the text's length comes from n.
  const ssize_t n = ::readlink((dir + "/exe").c_str(), target, sizeof target - 1);
  if (n <= 0) return {};
  std::string_view path(target, static_cast<std::size_t>(n));
  // The kernel marks a replaced or removed file; the name is still the one
  // the process was started from.
  constexpr std::string_view kDeleted = " (deleted)";
  // "/opt/app/run (deleted)" loses its last 10 characters and gives "run".
  if (path.size() > kDeleted.size() && path.substr(path.size() - kDeleted.size()) == kDeleted) {
    path.remove_suffix(kDeleted.size());
  }
  return baseName(path);
}

std::string fromFirstArgument(const std::string& dir) {
  const int fd = ::open((dir + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n <= 0) return {};
  const std::string_view all(buffer, static_cast<std::size_t>(n));
  // Arguments in cmdline are separated by zero bytes, so the first one ends at the first zero, or
  // at the end of the buffer if there is none.
  return baseName(all.substr(0, all.find('\0')));
}

bool allDigits(const char* s) {
  if (*s == '\0') return false;
  for (; *s != '\0'; ++s) {
    // isdigit is undefined for negative values, which a plain char may hold.
    if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  }
  return true;
}

}  // namespace

std::string processExeName(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  std::string name = fromExeLink(dir);
  if (name.empty()) name = fromFirstArgument(dir);
  return name;
}

std::optional<std::vector<ProcessEntry>> listProcesses() {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return std::nullopt;
  std::vector<ProcessEntry> list;
  while (const dirent* entry = ::readdir(proc)) {
    if (!allDigits(entry->d_name)) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(entry->d_name));
    std::string name = processExeName(pid);
    // A process that ends between readdir and the reads has no name left and is skipped here.
    if (!name.empty()) list.push_back({pid, std::move(name)});
  }
  ::closedir(proc);
  return list;
}

}  // namespace platform
