// A pause that a stop request ends at once: the long waits of the install
// road (the speed test's samples, the setup's passes) are made of these, so
// asking the road to stop is answered within a fraction of a second.
//
// Threads: any thread; the stop may be requested from any other.
#pragma once

#include <chrono>
#include <stop_token>

namespace platform {

// Waits for `duration` unless a stop is requested first; true when the
// whole pause passed, false when it ended for the stop (also at once when
// the stop was requested before).
bool pause(std::chrono::milliseconds duration, const std::stop_token& stop);

}  // namespace platform
