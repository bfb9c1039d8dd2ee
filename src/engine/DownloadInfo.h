// The progress record of one download, published by the downloader loop as
// a whole (copied under a lock), so a reader never sees half an update.
#pragma once

#include <cstdint>

struct DownloadInfo {
  std::uint32_t tick = 0;         // tick count of the last update
  std::int64_t downloaded = 0;    // receivedBytes at the last update (counted as downloadedBytes is)
  double percent = 0.0;           // downloaded / ContentLength in percent, two decimals
  std::int64_t downloadTime = 0;  // DownloadTime at the last update, milliseconds
  std::int32_t requestTimes = 0;  // totalRequestTimes at the last update

  // Bytes per second over the download time (whole bytes per millisecond,
  // times 1000); 0 before any time has passed.
  std::int64_t averageSpeed() const { return downloadTime == 0 ? 0 : downloaded / downloadTime * 1000; }
};
