#include "ErrorLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <mutex>

#include "platform/Folders.h"
#include "platform/Text.h"

namespace weblog {

std::string errorLogPath() {
  const std::string folder = platform::userTempFolder();
  return folder.empty() ? std::string() : folder + "Logs/.log";
}

void LogError(std::string_view message) {
  static std::mutex writeLock;
  const std::string path = errorLogPath();
  if (path.empty()) return;
  // The folder is the user's to make; one that others may write to (or a
  // link to such a folder) is not written to, whoever runs the library.
  if (!platform::isPrivateDirectory(path.substr(0, path.size() - 5))) return;

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string line = platform::formatText("[%u/%u/%u-%u:%u:%u] ", unsigned(local.tm_year + 1900),
                                          unsigned(local.tm_mon + 1), unsigned(local.tm_mday), unsigned(local.tm_hour),
                                          unsigned(local.tm_min), unsigned(local.tm_sec));
  line.append(message);

  const std::lock_guard<std::mutex> guard(writeLock);
  // Never through a link, and only into a file of this user's own.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
    // One write per line: lines of several processes never interleave.
    const ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;  // a line that cannot be written is lost, as with a missing folder
  }
  ::close(fd);
}

}  // namespace weblog
