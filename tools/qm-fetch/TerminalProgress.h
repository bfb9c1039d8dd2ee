// The command-line tool's progress display: a bar redrawn in place on a
// terminal, one plain line a second otherwise.
//
// Threads: called on the supervisor's thread only.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/IProgressReceiver.h"

class TerminalProgress : public IProgressReceiver {
 public:
  explicit TerminalProgress(std::FILE* out);
  void UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, std::string_view speedText,
                              std::string_view remainingText) override;
  // Ends the bar's line.
  void finish();

 private:
  std::FILE* out_;
  bool terminal_;
  std::uint64_t lastDraw_ = 0;
  bool drawn_ = false;
};
