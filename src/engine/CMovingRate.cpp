#include "engine/CMovingRate.h"

#include "platform/Text.h"

namespace {
// Samples closer than a window / kSamplesPerWindow replace the newest one,
// so the ring stays short however often it is fed.
constexpr std::uint64_t kSamplesPerWindow = 50;
}  // namespace

CMovingRate::CMovingRate(std::uint64_t windowMs)
    : windowMs_(windowMs), spacingMs_(windowMs / kSamplesPerWindow > 0 ? windowMs / kSamplesPerWindow : 1) {}

void CMovingRate::sample(std::uint64_t tick, std::int64_t bytes) {
  if (samples_.size() >= 2 && tick - samples_[samples_.size() - 2].tick < spacingMs_) {
    samples_.back() = Sample{tick, bytes};
  } else {
    samples_.push_back(Sample{tick, bytes});
  }
  // Keep one sample at or beyond the window's start, so the span covers it.
  while (samples_.size() >= 2 && tick - samples_[1].tick >= windowMs_) samples_.pop_front();
}

std::uint64_t CMovingRate::coveredMs() const {
  return samples_.size() < 2 ? 0 : samples_.back().tick - samples_.front().tick;
}

std::int64_t CMovingRate::bytesMoved() const {
  return samples_.size() < 2 ? 0 : samples_.back().bytes - samples_.front().bytes;
}

double CMovingRate::bytesPerSecond(std::uint64_t minMs) const {
  const std::uint64_t span = coveredMs();
  if (span == 0 || span < minMs) return 0.0;
  return static_cast<double>(bytesMoved()) * 1000.0 / static_cast<double>(span);
}

std::string speedText(double rate) {
  if (!(rate > 0)) return {};
  if (rate >= 1048576.0) return platform::formatText("%.1fMB/s", rate / 1048576.0);
  if (rate >= 1024.0) return platform::formatText("%.1fKB/s", rate / 1024.0);
  if (rate >= 10.0) return platform::formatText("%.0fB/s", rate);
  return platform::formatText("%.1fB/s", rate < 0.1 ? 0.1 : rate);
}

std::string remainingText(std::int64_t bytesLeft, double rate) {
  if (!(rate > 0) || bytesLeft <= 0) return {};
  const double seconds = static_cast<double>(bytesLeft) / rate;
  // Beyond a few years the number says nothing more.
  const auto s = static_cast<long long>(seconds < 1e8 ? seconds : 1e8);
  if (s < 3600) return platform::formatText("%02lld:%02lld", s / 60, s % 60);
  return platform::formatText("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}
