#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/Text.h"

namespace platform {
namespace {

pid_t pidWrittenIn(int fd) {
  char text[32] = {};
  const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  if (got <= 0) return 0;
  const auto value = parseLeadingInt64(std::string_view(text, static_cast<std::size_t>(got)));
  return value && *value > 0 && *value < (1LL << 31) ? static_cast<pid_t>(*value) : 0;
}

}  // namespace

FileLock::FileLock(std::string path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return;
  }
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    state_ = errno == EWOULDBLOCK ? State::Busy : State::Failed;
    if (state_ == State::Busy) holder_ = pidWrittenIn(fd_);
    ::close(fd_);
    fd_ = -1;
    return;
  }
  state_ = State::Held;
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Only for the message of a run turned away: the lock holds without it.
  if (::ftruncate(fd_, 0) == 0) {
    const ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
    (void)written;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // lets the lock go
}

}  // namespace platform
