#include "install/CSourceChooser.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "config/DownloaderType.h"
#include "engine/CDownLoadImpl.h"
#include "engine/CDownloader.h"
#include "engine/CLibcurlTool.h"
#include "events/EventCatalogue.h"
#include "events/IEventSink.h"
#include "install/CUninstallRegistry.h"
#include "install/IInstallView.h"
#include "install/InstallProgress.h"
#include "install/RoadText.h"
#include "log/Log.h"
#include "platform/Folders.h"
#include "platform/Pause.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/UrlOpener.h"

namespace {

void removeQuietly(const std::string& path) {
  // The error_code overload does not throw for a file system error, so a scratch file that cannot
  // be deleted does not end the choice.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

CSourceChooser::CSourceChooser(std::string downloadFolder, std::string softwareName, IInstallView& view,
                               std::string labelTemplate, IEventSink& events, std::stop_token stop)
    : downloadFolder_(std::move(downloadFolder)),
      softwareName_(std::move(softwareName)),
      view_(view),
      labelTemplate_(std::move(labelTemplate)),
      events_(events),
      stop_(std::move(stop)) {}

std::string CSourceChooser::checkRemotePath(std::vector<std::string> candidates, int type) {
  const bool forbidCdn = CUninstallRegistry(softwareName_).isCdnForbidden();
  QMLOG << " isForbidCDN: " << (forbidCdn ? 1 : 0);
  using Source = DownloaderTypeRules::Source;
  const Source source = rulesOf(toDownloaderType(type)).source;
  std::int64_t bestScore = 0;
  int bestIndex = -1;
  for (std::size_t e = 0; e < candidates.size(); ++e) {
    const std::string& candidate = candidates[e];
    const bool cdn = CDownLoadImpl::isCdnAddress(candidate);
    if (source != Source::kSpeedTest) {
      if ((source == Source::kFirstCdn) == cdn) {
        QMLOG << " UrlUsed: " << candidate;
        return candidate;
      }
      continue;
    }
    if (!platform::createDirectories(downloadFolder_)) return {};
    if (cdn && forbidCdn) continue;
    const std::int64_t score = speedTest(candidate, e, candidates.size());
    if (stop_.stop_requested()) return {};
    if (score > bestScore) {
      bestScore = score;
      bestIndex = static_cast<int>(e);
    }
  }
  if (bestIndex < 0) {
    QMLOG << " checkRemotePath fail: " << -1;
    return {};
  }
  // One character: "1" for the first candidate, "2" for the second...
  const std::string label(1, static_cast<char>('1' + bestIndex));
  events_.SendEvent(events::kUrlUsed.category, events::kUrlUsed.action, label);
  const std::string& chosen = candidates[static_cast<std::size_t>(bestIndex)];
  QMLOG << " UrlUsed: " << chosen;
  return chosen;
}

std::int64_t CSourceChooser::speedTest(const std::string& candidate, std::size_t index, std::size_t count) {
  const std::string scratch = downloadFolder_ + "temp";
  const std::string scratchInfo = scratch + ".xml";
  const bool cdn = CDownLoadImpl::isCdnAddress(candidate);
  const double n = static_cast<double>(count);
  const double e = static_cast<double>(index);
  // The pause between samples is fixed; only tests shorten it.
  const std::chrono::milliseconds stepMs = platform::settingMs(platform::settings::kTestSpeedTestStepMs);
  std::int64_t downloaded = 0;
  {
    CDownloader downloader(candidate, scratch, scratchInfo, kSpeedTestWorkers);
    const auto tag = cdn ? events::kTagTestSpeedCdn : events::kTagTestSpeedService;
    const errorcode init = downloader.downloadInit(std::string(tag), &events_);
    lackedSpace_ = lackedSpace_ || init == EC_DISK_SPACE_FAIL;
    if (init == EC_SUCCESS) {
      downloader.start();
      for (int k = 1; k <= kSpeedTestSteps; ++k) {
        if (!platform::pause(stepMs, stop_)) break;
        showInstallProgress(view_, labelTemplate_, (k / 4.0 * 10) / n + e * 10 / n);
      }
      downloaded = downloader.progress().downloaded;
      QMLOG << " UrlDownloaded " << index << " " << downloaded;
      downloader.stop();
      downloader.waitForLoop();
    } else {
      downloader.stop();
      downloader.waitForLoop();
    }
  }
  removeQuietly(scratch);
  removeQuietly(scratchInfo);
  showInstallProgress(view_, labelTemplate_, (e + 1) * 10 / n);
  return downloaded;
}

std::string CSourceChooser::findPageDownloadLink(const std::string& pageUrl) {
  if (!platform::isWebAddress(pageUrl)) return {};
  std::string page;
  {
    CLibcurlTool tool;
    tool.httpGetContent(pageUrl, 0, static_cast<std::int64_t>(kPageLimit), page);
  }
  if (page.empty()) return {};
  static constexpr std::string_view kMarker = "data-dl-url='";
  const std::size_t at = page.find(kMarker);
  if (at == std::string::npos) return {};
  const std::size_t begin = at + kMarker.size();
  const std::size_t end = page.find('\'', begin);
  std::string link = page.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  // The link is text taken from the page, so it must pass the same address test as the page's own
  // address before it is requested.
  if (!platform::isWebAddress(link)) return {};
  std::string header;
  CLibcurlTool tool;
  // Only the success of the request counts; the header text itself is not used.
  if (tool.httpGetHeader(link, header) != CURLE_OK) return {};
  return link;
}
