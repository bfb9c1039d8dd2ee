// Which address the product installer is downloaded from: a fixed choice by
// the downloader type (the first service address or the first CDN address;
// config/DownloaderType.h) or a four-second speed test of every candidate,
// and the direct link scraped from the product's download page.
//
// Threads: the install thread constructs and calls it; the speed test's
// downloader runs its own loop and worker threads, started and joined inside
// checkRemotePath. Events are queued to the sink.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

class IEventSink;
class IInstallView;

class CSourceChooser {
 public:
  static constexpr int kSpeedTestWorkers = 3;
  static constexpr int kSpeedTestSteps = 4;
  static constexpr std::size_t kPageLimit = 200000;

  // downloadFolder ends with "/"; the speed test's scratch file "temp" goes
  // there. softwareName names the uninstall key with the CDN failure count.
  // The speed test moves the view's progress with the run's label template.
  // A stop request ends the speed test within a sample's pause; the choice
  // is then empty.
  CSourceChooser(std::string downloadFolder, std::string softwareName, IInstallView& view, std::string labelTemplate,
                 IEventSink& events, std::stop_token stop = {});

  // The address to use, or empty when no candidate qualifies.
  std::string checkRemotePath(std::vector<std::string> candidates, int type);

  // Whether a speed test could not begin because the file does not fit the
  // download folder: an empty choice then means a full disk, not servers
  // that failed.
  bool lackedSpace() const { return lackedSpace_; }

  // The link after "data-dl-url='" on the page at pageUrl, when a header
  // request to it succeeds; otherwise empty. Only http and https addresses
  // are fetched.
  static std::string findPageDownloadLink(const std::string& pageUrl);

 private:
  std::int64_t speedTest(const std::string& candidate, std::size_t index, std::size_t count);

  bool lackedSpace_ = false;
  std::string downloadFolder_;
  std::string softwareName_;
  IInstallView& view_;
  std::string labelTemplate_;
  IEventSink& events_;
  std::stop_token stop_;
};
