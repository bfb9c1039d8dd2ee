// The configuration's Downloader_type, and everything that number decides in
// one place: how the download address is chosen, which band of the window's
// progress bar the download fills, and which configured address the advice
// link of the failure page opens. The service sends the number; numbers
// other than 1, 2 and 3 are kept as they came and follow the rules of
// `kOther`. Constant rules; any thread.
#pragma once

#include <cstdint>
#include <optional>

enum class DownloaderType : std::int32_t {
  kOther = 0,        // any number but the three below
  kFirstServer = 1,  // the first address that is not a CDN address, no speed test
  kFirstCdn = 2,     // the first CDN address, no speed test
  kSpeedTest = 3,    // the default: every candidate is speed-tested
};

DownloaderType toDownloaderType(std::int32_t number);

struct DownloaderTypeRules {
  enum class Source { kFirstNonCdn, kFirstCdn, kSpeedTest };
  Source source;
  // The download shows as base + share × span percent of the bar.
  float progressBase;
  float progressSpan;
  // The advice link's fallback: the first configured address that is (true)
  // or is not (false) a CDN address; nullopt: none.
  std::optional<bool> adviceWantsCdn;
};

DownloaderTypeRules rulesOf(DownloaderType type);
