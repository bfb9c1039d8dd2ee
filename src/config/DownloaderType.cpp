#include "config/DownloaderType.h"

DownloaderType toDownloaderType(std::int32_t number) {
  switch (number) {
    case 1:
      return DownloaderType::kFirstServer;
    case 2:
      return DownloaderType::kFirstCdn;
    case 3:
      return DownloaderType::kSpeedTest;
    default:
      return DownloaderType::kOther;
  }
}

DownloaderTypeRules rulesOf(DownloaderType type) {
  using Source = DownloaderTypeRules::Source;
  switch (type) {
    case DownloaderType::kFirstServer:
      return {Source::kFirstNonCdn, 0.0F, 90.0F, false};
    case DownloaderType::kFirstCdn:
      return {Source::kFirstCdn, 0.0F, 90.0F, true};
    case DownloaderType::kSpeedTest:
      // The speed test fills the first tenth of the bar before the download.
      return {Source::kSpeedTest, 10.0F, 80.0F, false};
    case DownloaderType::kOther:
      break;
  }
  return {Source::kSpeedTest, 0.0F, 90.0F, std::nullopt};
}
