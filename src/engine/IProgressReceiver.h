// Where the download supervisor reports progress: the main window's progress
// display, or a terminal bar in the command-line tool.
//
// Threads: called on the thread that runs the supervisor (the install
// thread); the receiver moves the work to its own thread if it must.
#pragma once

#include <cstdint>
#include <string_view>

class IProgressReceiver {
 public:
  virtual ~IProgressReceiver() = default;
  // speedText is the recent speed ("3.2MB/s"), remainingText the time left
  // at that speed ("01:25"), both empty while unknown.
  virtual void UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, std::string_view speedText,
                                      std::string_view remainingText) = 0;
};
