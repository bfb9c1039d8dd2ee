// Ctrl-C and SIGTERM as a request to stop, not as a crash: the signals are
// blocked in every thread and a thread of this object waits for them and
// hands each to the program's stop callback, which asks the work to wind
// down cleanly (task-info file saved, log flushed). The program then leaves
// with 128 + the signal's number, as a shell expects.
//
// Threads: construct it first in main(), before any other thread starts, so
// every later thread inherits the blocked mask (the log's crash handler
// then never sees these two signals). The callback runs on this object's
// thread. The destructor ends that thread; it does not unblock the signals.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace platform {

class StopSignals {
 public:
  explicit StopSignals(std::function<void(int signalNumber)> onStop);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // False when the signals could not be routed here (they then act as usual).
  bool active() const { return signalFd_ >= 0; }
  // The first signal received, 0 before any.
  int received() const { return received_.load(); }
  // The exit code for a run ended by that signal (130 for SIGINT, 143 for
  // SIGTERM); 0 when none came.
  int exitCode() const;

 private:
  void wait();

  std::function<void(int)> onStop_;
  int signalFd_ = -1;
  int wakeFd_ = -1;
  std::atomic<int> received_{0};
  std::thread waiter_;
};

}  // namespace platform
