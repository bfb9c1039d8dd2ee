// Whether a transfer is slow enough for its reads to be spaced out (see
// limits::kCoalesceBelowBytesPerSecond). The rate is judged over whole
// windows of limits::kSlowJudgeMs, never over one look: the first read of an
// answer often brings a packet or two while the server serves its other
// connections, and a fast transfer judged by it alone would pause for
// nothing. The verdict holds until the next window has passed.
//
// Threads: one owner thread (the worker's).
#pragma once

#include <cstdint>

#include "engine/TransferLimits.h"

class CSlowLine {
 public:
  void begin(std::uint64_t now) {
    windowStart_ = now;
    bytesAtStart_ = 0;
    slow_ = false;
  }

  // bytes: the transfer's body bytes so far (never going back).
  bool slow(std::uint64_t now, std::int64_t bytes) {
    const std::uint64_t spanMs = now - windowStart_;
    if (spanMs < limits::kSlowJudgeMs) return slow_;
    const std::int64_t moved = bytes - bytesAtStart_;
    // Nothing at all is a stall, not a slow line: a wait for data costs
    // nothing to space out.
    slow_ = moved > 0 && moved * 1000 < limits::kCoalesceBelowBytesPerSecond * static_cast<std::int64_t>(spanMs);
    windowStart_ = now;
    bytesAtStart_ = bytes;
    return slow_;
  }

 private:
  std::uint64_t windowStart_ = 0;
  std::int64_t bytesAtStart_ = 0;
  bool slow_ = false;
};
