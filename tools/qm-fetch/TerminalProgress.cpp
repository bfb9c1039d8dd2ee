#include "TerminalProgress.h"

#include <unistd.h>

#include <string>

#include "platform/Tick.h"

TerminalProgress::TerminalProgress(std::FILE* out) : out_(out), terminal_(::isatty(::fileno(out)) == 1) {}

void TerminalProgress::UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, std::string_view speedText,
                                              std::string_view remainingText) {
  const std::uint64_t now = platform::tickCount64();
  const bool complete = total > 0 && downloaded >= total;
  if (drawn_ && !complete && now - lastDraw_ < (terminal_ ? 100u : 1000u)) return;
  lastDraw_ = now;
  drawn_ = true;
  // The engine counts one extra byte per segment; never show more than all.
  const std::int64_t shown = total > 0 && downloaded > total ? total : downloaded;
  const double percent = total > 0 ? 100.0 * static_cast<double>(shown) / static_cast<double>(total) : 0.0;
  const std::string speed(speedText.empty() ? "-" : speedText);
  const std::string remaining(remainingText.empty() ? "--:--" : remainingText);
  // The progress only shows how far the download is; a closed output does not stop it.
  if (terminal_) {
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(percent / 100.0 * kWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '.');
    (void)std::fprintf(out_, "\r[%s] %5.1f%%  %10s  %s  ", bar.c_str(), percent, speed.c_str(), remaining.c_str());
  } else {
    (void)std::fprintf(out_, "%5.1f%% %lld/%lld %s %s\n", percent, static_cast<long long>(shown),
                       static_cast<long long>(total), speed.c_str(), remaining.c_str());
  }
  (void)std::fflush(out_);
}

void TerminalProgress::finish() {
  if (terminal_ && drawn_) (void)std::fputc('\n', out_);
  (void)std::fflush(out_);
}
