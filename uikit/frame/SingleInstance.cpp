/*
 * Lets one process per name own a Unix socket and turns later starts into a request to that
 * process. acquire() finds a private folder, takes a file lock and tries to connect: a proper
 * answer means another copy runs, a failed connect makes this process bind the socket and start
 * the listener thread. That thread checks the peer, posts onRaise_ to the GUI thread and answers.
 * The destructor wakes and joins it before the descriptors it uses are closed.
 */
#include "uikit/frame/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "uikit/core/UiLog.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/frame/WindowFrame.h"

namespace uikit {

void SingleInstance::defaultRaise() {
  WindowFrame::RaiseTopmost();
}
namespace {

constexpr char kRequest[] = "raise\n";
constexpr char kAnswer[] = "ok\n";

// A folder only this user can enter: the runtime folder, else a private one
// below the cache folder.
bool privateFolder(std::string& out) {
  // lstat() rejects a symlink even when its target would pass. One group or other bit is enough to
  // fail: 0700 passes, 0750 does not, since 0750 & 077 is 050.
  auto ownedPrivate = [](const std::string& dir) {
    struct stat st;
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
  };
  if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && *rt && ownedPrivate(rt)) {
    out = rt;
    return true;
  }
  std::string base;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
    base = cache;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::string(home) + "/.cache";
  else
    return false;
  // The mkdir() results are ignored because the folders may already exist; ownedPrivate() below
  // decides on what is really there.
  mkdir(base.c_str(), 0700);
  std::string dir = base + "/qm-instances";
  mkdir(dir.c_str(), 0700);
  if (!ownedPrivate(dir)) return false;
  out = dir;
  return true;
}

bool sameUser(int fd) {
  struct ucred cred;
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

// Keeps the newline in buf, so callers compare with the whole constant. A full buffer without a
// newline also returns true and then fails that comparison; end of input returns false. timeoutMs
// bounds each wait, not the whole line.
bool readLine(int fd, char* buf, size_t size, int timeoutMs) {
  size_t got = 0;
  while (got + 1 < size) {
    struct pollfd p {
      fd, POLLIN, 0
    };
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    ssize_t n = read(fd, buf + got, size - 1 - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
    if (std::memchr(buf, '\n', got)) break;
  }
  buf[got] = '\0';
  return true;
}

}  // namespace

SingleInstance::SingleInstance(std::string name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
  if (listener_.joinable()) {
    const char stop = 's';
    (void)!write(wakeFds_[1], &stop, 1);
    listener_.join();
  }
  // Set only in the process that listens, so a start that merely raised another copy does not
  // unlink that copy's socket.
  if (listenFd_ >= 0) {
    close(listenFd_);
    unlink(path_.c_str());
  }
  for (int fd : wakeFds_) {
    if (fd >= 0) close(fd);
  }
}

SingleInstance::Result SingleInstance::acquire(std::function<void()> onRaise) {
  for (char c : name_) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) {
      uiLog(" Single instance: unusable name \"" + name_ + "\"");
      return Result::Error;
    }
  }
  if (!privateFolder(folder_)) {
    uiLog(" Single instance: no private runtime folder");
    return Result::Error;
  }
  path_ = folder_ + "/" + name_ + ".sock";
  // The path needs room for its null byte, which the memcpy below copies too; hence >= and not >.
  if (path_.size() >= sizeof(sockaddr_un{}.sun_path)) {
    uiLog(" Single instance: socket path too long: " + path_);
    return Result::Error;
  }
  // Serialise two starts at the same moment: the first to hold the lock listens.
  const std::string lockPath = folder_ + "/" + name_ + ".lock";
  int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0 || flock(lockFd, LOCK_EX) != 0) {
    if (lockFd >= 0) close(lockFd);
    uiLog(" Single instance: cannot lock " + lockPath);
    return Result::Error;
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
  Result result = Result::Error;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // connect() succeeds once the owner has called listen(), even before its thread accepts. The
  // wait of 3000 ms outlasts the 2000 ms for which one silent client can hold up the listener.
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    char answer[8];
    if (sameUser(fd) && write(fd, kRequest, sizeof kRequest - 1) == static_cast<ssize_t>(sizeof kRequest - 1) &&
        readLine(fd, answer, sizeof answer, 3000) && std::strcmp(answer, kAnswer) == 0) {
      result = Result::Raised;
    } else {
      uiLog(" Single instance: the running copy did not answer");
    }
    close(fd);
  } else {
    if (fd >= 0) close(fd);
    // Nobody listens: a stale socket of a copy that died is removed.
    unlink(path_.c_str());
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The mode is set before listen(), so nobody connects earlier, and the pipe and onRaise_ are
    // ready before the thread that reads them starts.
    if (listenFd_ >= 0 && bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        chmod(path_.c_str(), 0600) == 0 && ::listen(listenFd_, 4) == 0 && pipe2(wakeFds_, O_CLOEXEC) == 0) {
      onRaise_ = std::move(onRaise);
      listener_ = std::thread([this] { listen(); });
      result = Result::First;
    } else {
      std::array<char, 256> reason{};  // strerror_r: other windows' threads may be running
      uiLog(std::string(" Single instance: cannot listen on ") + path_ + ": " +
            strerror_r(errno, reason.data(), reason.size()));
      if (listenFd_ >= 0) close(listenFd_);
      listenFd_ = -1;
    }
  }
  // Held until the socket listens or the attempt has failed, so a start waiting for the lock sees
  // a settled state.
  flock(lockFd, LOCK_UN);
  close(lockFd);
  return result;
}

void SingleInstance::listen() {
  for (;;) {
    struct pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the socket, so a stop wins over a waiting request.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    char request[16];
    // The answer confirms that the raise was posted, not that it ran, so a busy GUI thread does
    // not delay the other start.
    if (sameUser(client) && readLine(client, request, sizeof request, 2000) && std::strcmp(request, kRequest) == 0) {
      if (onRaise_) UiApplication::post(onRaise_);
      (void)!write(client, kAnswer, sizeof kAnswer - 1);
    }
    close(client);
  }
}

}  // namespace uikit
