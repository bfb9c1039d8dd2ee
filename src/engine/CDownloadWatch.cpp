/*
 * Judges a download from successive progress samples: check returns a failure verdict, or nullopt
 * while no limit is broken. New bytes pass through noteSpeed first, which restarts the stall
 * clock, so the stall test then sees a gap of 0. Samples must come in time order, as each is
 * measured against earlier ones.
 */
#include "engine/CDownloadWatch.h"

#include "events/EventCatalogue.h"
#include "events/IEventSink.h"
#include "log/Log.h"

CDownloadWatch::CDownloadWatch(const Limits& limits, bool cdn, std::int64_t segments, const DownloadInfo& first,
                               std::uint64_t displayWindowMs)
    : limits_(limits),
      cdn_(cdn),
      segments_(segments),
      lastBytes_(first.downloaded),
      lastTick_(first.tick),
      prevTick_(first.tick),
      display_(displayWindowMs),
      crawl_(limits.noProgressMs) {}

void CDownloadWatch::noteSpeed(const DownloadInfo& info) {
  // Unsigned 32-bit subtraction survives a wrap of the tick: from 4294967290 to 4 is 10 ms.
  const std::uint32_t dt = info.tick - lastTick_;
  if (dt > 0) {
    const double speed = (static_cast<double>(info.downloaded - lastBytes_) / 1024 / 1024) / (dt / 1000.0);
    if (speed > fastest_) fastest_ = speed;
    if (slowest_ > speed) slowest_ = speed;
  }
  lastBytes_ = info.downloaded;
  lastTick_ = info.tick;
}

std::optional<DownloadResult> CDownloadWatch::check(const DownloadInfo& info, IEventSink& events) {
  if (info.downloaded > lastBytes_) noteSpeed(info);
  if (info.downloaded == lastBytes_) {
    const std::uint32_t dt = info.tick - lastTick_;
    // The flag is not cleared when bytes move again, so a second stall sends no second event.
    if (dt >= limits_.noSpeedMs && !noSpeedSent_) {
      events.SendEvent(events::kNoDownloadSpeed.category, events::kNoDownloadSpeed.action, "");
      noSpeedSent_ = true;
    }
    if (dt >= limits_.noProgressMs) return DownloadResult::kNoProgress;
  }
  wideTick_ += static_cast<std::uint32_t>(info.tick - prevTick_);
  prevTick_ = info.tick;
  // Each byte resets the no-progress limit; a crawl must also keep up the
  // floor rate over a window of the same length.
  crawl_.sample(wideTick_, info.downloaded);
  // For example, 1024 bytes/s over 30000 ms demands 30720 bytes; until the window covers that
  // time, nothing is judged.
  const std::int64_t floorBytes = limits_.floorBytesPerSecond * static_cast<std::int64_t>(limits_.noProgressMs) / 1000;
  if (crawl_.coveredMs() >= limits_.noProgressMs && crawl_.bytesMoved() < floorBytes) {
    QMLOG << " Download slower than " << limits_.floorBytesPerSecond << " bytes/s for " << limits_.noProgressMs
          << " ms: " << crawl_.bytesMoved() << " bytes";
    return DownloadResult::kNoProgress;
  }
  // With 4 segments, 12 requests still pass and the 13th gives kCdnRefused.
  if (cdn_ && info.requestTimes > 3 * segments_) {
    QMLOG << " ---cdn fail:" << info.requestTimes << " > 3 * " << segments_;
    return DownloadResult::kCdnRefused;
  }
  display_.sample(wideTick_, info.downloaded);
  return std::nullopt;
}
