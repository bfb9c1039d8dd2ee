#include "platform/Pause.h"

#include <condition_variable>
#include <mutex>

namespace platform {

bool pause(std::chrono::milliseconds duration, const std::stop_token& stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // Nothing but the stop satisfies the wait: it ends at the deadline or
  // when the stop's callback wakes it.
  wake.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace platform
