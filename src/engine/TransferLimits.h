// Every time limit of the download engine in one place. The designed ones
// count from the start of a request (10 s, 3 s to connect) or from the last
// byte (the supervisor's 30 s); a server that sends a byte now and then
// resets every limit of the second kind, so a crawl is also measured
// against a floor rate over a whole window of time.
#pragma once

#include <cstdint>

namespace limits {

// One ranged request, headers included (designed).
inline constexpr std::uint64_t kRequestMs = 10000;
inline constexpr long kConnectSeconds = 3;  // designed
// The in-order read of a server that ignores Range has no request cap (the
// body may be large); it ends when a window this long brings less than the
// floor rate (nothing at all included).
inline constexpr std::uint64_t kInOrderWindowMs = 10000;
// Slower than this over a whole window, a transfer or a download is no
// longer making progress: 1 KiB/s, below any line that still carries a
// download (a 2G mobile link moves several times more).
inline constexpr std::int64_t kFloorBytesPerSecond = 1024;
// Longest a worker's transfer loop sleeps between looks at its limits, the
// stop flag and the gathered bytes.
inline constexpr int kPollMs = 250;

// A connection slower than this hands its worker a packet or two at each
// wake. Below it the worker lets a pause of kCoalesceMs pass between two
// reads, so the kernel gathers the bytes meanwhile (at most 25.6 KiB, far
// less than a socket buffer holds) and a slow line costs a fraction of the
// wakes; the pause ends at once for a stop.
inline constexpr std::int64_t kCoalesceBelowBytesPerSecond = std::int64_t{256} * 1024;
inline constexpr int kCoalesceMs = 100;
// The rate that decides it is measured over this long (two pauses).
inline constexpr std::uint64_t kSlowJudgeMs = 200;

// Back-off after requests that end before their segment is whole: the
// next request of the worker, and of the segment, starts no earlier than
// kFirstBackoffMs, doubled for each such request in a row, at most
// kMaxBackoffMs after the start of the last one. A request that ran as long
// as that already waited; a slow line whose requests time out is not slowed.
inline constexpr int kFirstBackoffMs = 100;
inline constexpr int kMaxBackoffMs = 5000;
// Retry-After is honoured up to this.
inline constexpr int kMaxRetryAfterMs = 5000;

// The pause before the next request after `shortAnswers` short answers in a
// row (0: none).
constexpr int backoffMs(int shortAnswers) {
  if (shortAnswers <= 0) return 0;
  const int steps = shortAnswers - 1 < 16 ? shortAnswers - 1 : 16;
  const long long pause = static_cast<long long>(kFirstBackoffMs) << steps;
  return pause > kMaxBackoffMs ? kMaxBackoffMs : static_cast<int>(pause);
}

}  // namespace limits
