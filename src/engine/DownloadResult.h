// What a download came to. The numbers go into the analytics labels
// ("-3", "error-3") and the exit codes of qm-fetch, so they never change.
#pragma once

enum class DownloadResult : int {
  kComplete = 1,
  kStopped = 0,        // asked to stop: the task-info file is saved, nothing is reported
  kIncomplete = -1,    // not set up (no size, no file), or ended short
  kNoConnection = -2,  // the machine went offline
  kNoProgress = -3,    // no byte for the no-progress limit
  kCdnRefused = -4,    // a CDN address needed more than three requests per segment
  kNoSpace = -6,       // the file does not fit its folder, or a write found no room
};

constexpr int toInt(DownloadResult result) {
  return static_cast<int>(result);
}
