// The reporter's queue lock: a binary lock that a thread takes by waiting
// for it with a time limit, like the auto-reset event the queue was guarded
// by on Windows. Built on a mutex and a condition variable
// rather than std::timed_mutex, whose timed wait the thread sanitizer of
// this toolchain cannot follow (it reports every later unlock as wrong).
//
// Any thread; meets TimedLockable, so std::lock_guard and friends work.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class QueueLock {
 public:
  template <class Rep, class Period>
  bool try_lock_for(const std::chrono::duration<Rep, Period>& limit) {
    std::unique_lock<std::mutex> guard(mutex_);
    if (!freed_.wait_for(guard, limit, [this] { return !held_; })) return false;
    held_ = true;
    return true;
  }
  bool try_lock() { return try_lock_for(std::chrono::milliseconds(0)); }
  void lock() {
    std::unique_lock<std::mutex> guard(mutex_);
    freed_.wait(guard, [this] { return !held_; });
    held_ = true;
  }
  void unlock() {
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      held_ = false;
    }
    freed_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  bool held_ = false;
};
