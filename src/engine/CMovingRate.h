// A transfer rate over a moving window of time: a short ring of (tick,
// running byte count) samples, the oldest kept just beyond the window. The
// progress display takes its speed and time left from a few seconds of it
// (as curl and wget do), so they neither flicker with each write nor drop to
// nothing between two; the floor rules use a window as long as the stall
// limit to tell a crawl from a download.
//
// Threads: one owner thread.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

class CMovingRate {
 public:
  explicit CMovingRate(std::uint64_t windowMs);

  // bytes is a running total (never going back); ticks only grow.
  void sample(std::uint64_t tick, std::int64_t bytes);
  // Time the kept samples span; reaches the window once that much history
  // exists.
  std::uint64_t coveredMs() const;
  // Bytes moved over the kept span.
  std::int64_t bytesMoved() const;
  // Bytes per second over the kept span; 0 while it spans less than minMs.
  double bytesPerSecond(std::uint64_t minMs) const;

 private:
  struct Sample {
    std::uint64_t tick;
    std::int64_t bytes;
  };
  std::uint64_t windowMs_;
  std::uint64_t spacingMs_;
  std::deque<Sample> samples_;
};

// "12.3MB/s", "512.0KB/s", "800B/s" (binary units, as the designed speed
// texts use); never "0.0" for a rate above zero. Empty for no rate.
std::string speedText(double bytesPerSecond);
// "mm:ss", or "h:mm:ss" from an hour on; empty when not known.
std::string remainingText(std::int64_t bytesLeft, double bytesPerSecond);
