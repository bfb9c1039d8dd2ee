/*
 * A flag under a mutex holds the signal, so a set() before the wait is kept and several count as
 * one.
 */
#include "engine/CEvent.h"

#include <chrono>

void CEvent::set() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  cv_.notify_one();
}

void CEvent::reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

void CEvent::wait() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
}

bool CEvent::waitFor(int milliseconds) {
  std::unique_lock lock(mutex_);
  const bool got = cv_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return signalled_; });
  // After a time-out it is already false, so no signal is lost.
  signalled_ = false;
  return got;
}
