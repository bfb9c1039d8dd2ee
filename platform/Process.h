// Starting programs: always with an argument vector through posix_spawn,
// never through a shell, so no text from outside can change what runs.
// A started process is a ChildProcess that can be waited for with a time-out
// (a pidfd where the kernel has one, else waitpid polling), killed, or left
// running.
//
// A ChildProcess belongs to the thread that started it; wait, kill and detach
// are called on that thread. runCaptured may be called from any thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct SpawnOptions {
  // Working folder of the new process; nullopt keeps ours. An empty text is
  // passed on as it is (and makes the start fail, as a folder that does not
  // exist does).
  std::optional<std::string> workingFolder;
  // Gives the file its run bit (for whoever may read it) before the start:
  // downloaded files arrive without one.
  bool makeExecutable = false;
  // Starts the process in a session of its own, so it outlives a terminal
  // that closes under us.
  bool newSession = false;
  // Extra "NAME=value" entries on top of our environment.
  std::vector<std::string> extraEnvironment;
};

struct CapturedRun;

class ChildProcess {
 public:
  enum class WaitResult { Exited, TimedOut, Failed };

  ChildProcess() = default;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Reaps the process if it has ended; one that still runs is left running
  // and unreaped (call detach() first to have it reaped when it ends).
  ~ChildProcess();

  // program is a path (no PATH search); args[0] is the program's own name.
  // On failure returns nullopt and sets *error to the errno value.
  static std::optional<ChildProcess> start(const std::string& program, const std::vector<std::string>& args,
                                           const SpawnOptions& options = {}, int* error = nullptr);

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0 && !reaped_; }

  // Waits at most timeout for the process to end.
  WaitResult wait(std::chrono::milliseconds timeout);
  // Exit status after Exited: the exit code, or 128 + signal number.
  int exitCode() const { return exitCode_; }

  // SIGKILL and reap (bounded wait).
  bool kill();
  // Leaves the process running; a background thread reaps it when it ends,
  // so it does not linger as a zombie.
  void detach();

 private:
  friend CapturedRun runCaptured(const std::string&, const std::vector<std::string>&, std::chrono::milliseconds,
                                 std::size_t);
  void reset();

  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool reaped_ = false;
  int exitCode_ = -1;
};

// Runs a program to its end with its standard output captured (at most
// maxOutputBytes are kept; the rest is read and dropped). The program is
// killed when it does not end within timeout.
struct CapturedRun {
  bool started = false;
  bool timedOut = false;
  int startError = 0;
  int exitCode = -1;
  std::string output;
};
CapturedRun runCaptured(const std::string& program, const std::vector<std::string>& args,
                        std::chrono::milliseconds timeout, std::size_t maxOutputBytes = std::size_t{64} * 1024);

// Adds the run bit for whoever may read the file. False when it cannot.
bool makeFileExecutable(const std::string& path);

}  // namespace platform
