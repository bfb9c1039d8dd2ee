// The supervisor's watch over one running download, pass by pass: the
// designed speed extremes (MB/s between two passes that saw new bytes), the
// "no speed" event, the no-progress limit, the floor rate a crawl must keep
// up over a window as long as that limit, the CDN's request rule, and the
// smoothed rate the progress display shows. SuperDownloadFile asks it after
// each reading of the progress record whether the download must end.
//
// Threads: the supervisor's (install) thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/CMovingRate.h"
#include "engine/DownloadInfo.h"
#include "engine/DownloadResult.h"

class IEventSink;

class CDownloadWatch {
 public:
  struct Limits {
    std::uint32_t noSpeedMs;     // the "no speed" event after this long without a byte
    std::uint32_t noProgressMs;  // the no-progress result after this long without a byte
    std::int64_t floorBytesPerSecond;
  };

  // first: the record when the download started (bytes a resumed download
  // already has are no part of any speed); segments: the plan's count.
  CDownloadWatch(const Limits& limits, bool cdn, std::int64_t segments, const DownloadInfo& first,
                 std::uint64_t displayWindowMs);

  // One pass over a new reading: the result that ends the download, if any
  // (events are sent to `events`).
  std::optional<DownloadResult> check(const DownloadInfo& info, IEventSink& events);

  // The smoothed rate, bytes per second; 0 until the display window spans minMs.
  double displayRate(std::uint64_t minMs) const { return display_.bytesPerSecond(minMs); }
  double slowestMBps() const { return slowest_; }
  double fastestMBps() const { return fastest_; }

 private:
  void noteSpeed(const DownloadInfo& info);

  Limits limits_;
  bool cdn_;
  std::int64_t segments_;
  std::int64_t lastBytes_;
  std::uint32_t lastTick_;
  bool noSpeedSent_ = false;
  double slowest_ = 102400.0;
  double fastest_ = 0.0;
  // Ticks of the record, widened, so the moving windows can span a wrap.
  std::uint64_t wideTick_ = 0;
  std::uint32_t prevTick_;
  CMovingRate display_;
  CMovingRate crawl_;
};
