#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Returns -1 when the kernel or its headers lack the call; wait() then falls back to short sleeps.
int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#else
  (void)pid;
#endif
  return -1;
}

// Follows the shell's convention: a child ended by SIGKILL, signal 9, gives 137.
int statusToExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// An inherited entry is dropped when extra has the same name, so LANG=C in extra replaces
// LANG=de_DE instead of standing beside it.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& x : extra) {
      if (std::string_view(x).substr(0, x.find('=')) == name) replaced = true;
    }
    if (!replaced) env.emplace_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The result points into texts, which must outlive it and stay unchanged; the null at the end is
// the terminator that posix_spawn expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// The one place a process is created. Returns the pid or -errno.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& options,
            posix_spawn_file_actions_t* actions) {
  // Relies on makeFileExecutable() leaving errno set whenever it returns false.
  if (options.makeExecutable && !makeFileExecutable(program)) return -errno;

  posix_spawn_file_actions_t ownActions;
  if (actions == nullptr) {
    posix_spawn_file_actions_init(&ownActions);
    actions = &ownActions;
  }
  if (options.workingFolder) posix_spawn_file_actions_addchdir_np(actions, options.workingFolder->c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Blocked and ignored signals would otherwise be inherited across exec, so the child starts with
  // an empty mask and with default handling of SIGPIPE and SIGCHLD.
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  if (options.newSession) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attr, flags);

  // args is the whole argv, including the program's name as its first element; only an empty list
  // gets that name filled in.
  std::vector<std::string> argTexts = args;
  if (argTexts.empty()) argTexts.push_back(program);
  std::vector<char*> argv = pointers(argTexts);
  std::vector<std::string> envTexts = mergedEnvironment(options.extraEnvironment);
  std::vector<char*> envp = pointers(envTexts);

  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  if (actions == &ownActions) posix_spawn_file_actions_destroy(&ownActions);
  // posix_spawn returns the error number itself and does not report through errno.
  return rc == 0 ? pid : -rc;
}

}  // namespace

bool makeFileExecutable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = EACCES;
    return false;
  }
  // Whoever may read may also execute, and the owner always may: 0644 becomes 0755 and 0600
  // becomes 0700.
  const mode_t wanted = st.st_mode | ((st.st_mode & 0444) >> 2) | S_IXUSR;
  if (wanted == st.st_mode) return true;
  return ::chmod(path.c_str(), wanted & 07777) == 0;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept {
  *this = std::move(other);
}

// The source is emptied so that the pidfd has one owner and is closed once.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    reset();
    pid_ = other.pid_;
    pidfd_ = other.pidfd_;
    reaped_ = other.reaped_;
    exitCode_ = other.exitCode_;
    other.pid_ = -1;
    other.pidfd_ = -1;
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  reset();
}

// Collects the child if it has already exited, but neither waits for a running one nor ends it, so
// the destructor does not block.
void ChildProcess::reset() {
  if (pid_ > 0 && !reaped_) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
  }
  if (pidfd_ >= 0) ::close(pidfd_);
  pidfd_ = -1;
  pid_ = -1;
}

std::optional<ChildProcess> ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                                                const SpawnOptions& options, int* error) {
  const pid_t pid = spawn(program, args, options, nullptr);
  if (pid <= 0) {
    if (error != nullptr) *error = pid < 0 ? -pid : EINVAL;
    return std::nullopt;
  }
  ChildProcess child;
  child.pid_ = pid;
  child.pidfd_ = openPidfd(pid);
  if (error != nullptr) *error = 0;
  return child;
}

// The child is checked before the clock, so a timeout of zero still notices one that has exited.
// Once it is reaped, later calls return Exited at once and exitCode_ keeps its value.
ChildProcess::WaitResult ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return WaitResult::Failed;
  if (reaped_) return WaitResult::Exited;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      exitCode_ = statusToExitCode(status);
      return WaitResult::Exited;
    }
    if (r < 0 && errno != EINTR) return WaitResult::Failed;
    const auto now = Clock::now();
    if (now >= deadline) return WaitResult::TimedOut;
    // Rounded down to whole milliseconds, so 0.4 ms left gives 0; the 1 added below keeps the loop
    // from spinning through that remainder.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    if (pidfd_ >= 0) {
      pollfd p{pidfd_, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long long>(left + 1, 1000)));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left + 1, 10)));
    }
  }
}

bool ChildProcess::kill() {
  if (pid_ <= 0 || reaped_) return false;
  ::kill(pid_, SIGKILL);
  // The signal only asks for the end; this wait collects the status, which is 137 if SIGKILL ended
  // the child.
  return wait(std::chrono::seconds(5)) == WaitResult::Exited;
}

void ChildProcess::detach() {
  if (pid_ > 0 && !reaped_) {
    const pid_t pid = pid_;
    // The thread gets a copy of the pid, since this object may be gone long before the child
    // exits.
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    reaped_ = true;  // the reaper owns it now
  }
  reset();
}

// Reads until the pipe closes or time runs out, then gives the child what is left of the timeout
// to exit. Only standard output is captured.
CapturedRun runCaptured(const std::string& program, const std::vector<std::string>& args,
                        std::chrono::milliseconds timeout, std::size_t maxOutputBytes) {
  CapturedRun run;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    run.startError = errno;
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A child that reads its input sees the end of file at once instead of taking the parent's
  // input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  const pid_t pid = spawn(program, args, {}, &actions);
  // The parent's write end is closed next; while it stayed open, read would never report the end
  // of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (pid <= 0) {
    ::close(fds[0]);
    run.startError = pid < 0 ? -pid : EINVAL;
    return run;
  }
  run.started = true;
  ChildProcess child;
  child.pid_ = pid;
  child.pidfd_ = openPidfd(pid);

  const auto deadline = Clock::now() + timeout;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      run.timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Output beyond the limit is read and dropped, so the child does not block on a full pipe.
    // With a limit of 100 and 90 bytes stored, a read of 20 adds 10.
    const std::size_t room = maxOutputBytes - std::min(maxOutputBytes, run.output.size());
    run.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
  }
  ::close(fds[0]);

  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Closing the output is not yet exiting, hence this second wait. Any result but Exited is
  // reported as a timeout, and the output read so far is kept.
  if (run.timedOut || child.wait(std::max(left, std::chrono::milliseconds(0))) != ChildProcess::WaitResult::Exited) {
    run.timedOut = true;
    child.kill();
    return run;
  }
  run.exitCode = child.exitCode();
  return run;
}

}  // namespace platform
