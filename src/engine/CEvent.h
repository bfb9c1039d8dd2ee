// An auto-reset event: set() wakes one waiter (or the next one to wait);
// a wait consumes the signal.
//
// Threads: any thread may set; any thread may wait.
#pragma once

#include <condition_variable>
#include <mutex>

class CEvent {
 public:
  void set();
  // Drops a signal nobody has waited for yet.
  void reset();
  void wait();
  // True when signalled, false after the time-out.
  bool waitFor(int milliseconds);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_ = false;
};
