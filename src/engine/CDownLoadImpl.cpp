#include "engine/CDownLoadImpl.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "engine/CDownloadWatch.h"
#include "engine/CDownloader.h"
#include "engine/CMovingRate.h"
#include "engine/TransferLimits.h"
#include "events/EventCatalogue.h"
#include "events/IEventSink.h"
#include "log/Log.h"
#include "platform/FileVersion.h"
#include "platform/Network.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace {

double truncateTwoDecimals(double value) {
  return static_cast<double>(static_cast<std::int64_t>(value * 100)) / 100;
}

}  // namespace

CDownLoadImpl::CDownLoadImpl()
    : connectivity_([](const std::string& url) { return platform::internetConnected(url); }) {}

CDownLoadImpl::CDownLoadImpl(ConnectivityCheck connectivity) : connectivity_(std::move(connectivity)) {}

// The answer decides whether the request limit applies and which kind the speed event names.
bool CDownLoadImpl::isCdnAddress(std::string_view url) {
  return url.find("cdn.") != std::string_view::npos || url.find("dl.") != std::string_view::npos;
}

DownloadResult CDownLoadImpl::SuperDownloadFile(const std::string& downloadUrl, const std::string& setupFilePath,
                                                IEventSink& events, IProgressReceiver* progress,
                                                const std::stop_token& stop) {
  const bool cdn = isCdnAddress(downloadUrl);
  CDownloader downloader(downloadUrl, setupFilePath, setupFilePath + ".xml", workerCount_);
  if (!validatorPath_.empty()) downloader.setValidatorFile(validatorPath_);
  if (onOtherAddress_) downloader.setAddressCheck(onOtherAddress_);
  auto end = [&downloader](DownloadResult result) {
    downloader.stop();
    downloader.waitForLoop();
    return result;
  };
  const errorcode init = downloader.downloadInit("Download", &events);
  if (init != EC_SUCCESS)
    return end(init == EC_DISK_SPACE_FAIL ? DownloadResult::kNoSpace : DownloadResult::kIncomplete);
  downloader.start();
  const std::int64_t length = downloader.contentLength();
  // The designed limits; tests shorten them through these settings only.
  const CDownloadWatch::Limits limits{
      static_cast<std::uint32_t>(platform::settingMs(platform::settings::kTestNoSpeedMs).count()),
      static_cast<std::uint32_t>(platform::settingMs(platform::settings::kTestNoProgressMs).count()),
      limits::kFloorBytesPerSecond};
  // One reading: the loop already runs and may update between two.
  CDownloadWatch watch(limits, cdn, downloader.segmentCount(), downloader.progress(), kSpeedWindowMs);

  for (;;) {
    if (stop.stop_requested()) {
      QMLOG << " Download stopped on request";
      return end(DownloadResult::kStopped);
    }
    if (!connectivity_(downloadUrl)) return end(DownloadResult::kNoConnection);
    if (downloader.diskFull()) {
      QMLOG << " Download folder is full: " << setupFilePath;
      return end(DownloadResult::kNoSpace);
    }
    const DownloadInfo info = downloader.progress();
    if (const auto ended = watch.check(info, events)) return end(*ended);
    if (downloader.state() == DOWNLOADER_STOPPING) break;
    // Before the loop has handed out any work there is nothing to show; a
    // download that was already complete gets its one report at the end.
    if (progress && downloader.worked()) {
      const double rate = watch.displayRate(kFirstSpeedMs);
      progress->UpdateDownloadProgress(info.downloaded, length, speedText(rate),
                                       remainingText(length - info.downloaded, rate));
    }
    // The limits are measured on the record's ticks; the pause only keeps
    // this loop from spinning a core, and ends early when the loop stops.
    downloader.waitForStopping(kWatchPauseMs);
  }
  downloader.waitForLoop();
  return finished(downloader, watch, cdn, events, progress);
}

DownloadResult CDownLoadImpl::finished(CDownloader& downloader, const CDownloadWatch& watch, bool cdn,
                                       IEventSink& events, IProgressReceiver* progress) {
  const DownloadInfo info = downloader.progress();
  const std::int64_t length = downloader.contentLength();
  if (info.downloaded < length) return DownloadResult::kIncomplete;
  // The display always ends at the full size: with the pause between passes
  // a fast download can finish before any pass has reported it.
  if (progress) {
    progress->UpdateDownloadProgress(length, length,
                                     downloader.worked() ? speedText(watch.displayRate(kFirstSpeedMs)) : "", "");
  }
  if (!downloader.worked()) return DownloadResult::kComplete;
  const std::string average =
      platform::formatText("%.1fMB/s", truncateTwoDecimals(static_cast<double>(info.averageSpeed()) / 1048576.0));
  QMLOG << " Average speed: " << average;
  events.SendEvent(events::kDownloadSpeedCategory, cdn ? events::kKindCdn : events::kKindServer, average);
  events.SendEvent(events::kTotalRequestTimes.category, events::kTotalRequestTimes.action,
                   std::to_string(info.requestTimes));
  const std::string slow = platform::formatText("%.1f MB/s", watch.slowestMBps());
  const std::string fast = platform::formatText("%.1f MB/s", watch.fastestMBps());
  events.SendEvent(events::kDownloadRateMin.category, events::kDownloadRateMin.action, slow);
  events.SendEvent(events::kDownloadRateMax.category, events::kDownloadRateMax.action, fast);
  QMLOG << " Download speed range " << slow << " - " << fast;
  return DownloadResult::kComplete;
}

int CDownLoadImpl::checkMD5(const std::string& path, const std::string& md5, const std::string& md5Extra,
                            const std::string& version, const std::stop_token& stop) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int code = errno;
    QMLOG << " [Error] : Error opening file " << path << " ErrorCode " << code;
    return code;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) {
    QMLOG << " CryptAcquireContext failed: " << EIO;
    ::close(fd);
    return EIO;
  }
  // One fixed block, whatever the size of the file.
  std::vector<unsigned char> block(kMd5BlockSize);
  for (;;) {
    if (stop.stop_requested()) {
      QMLOG << " MD5 check stopped on request";
      ::close(fd);
      return ECANCELED;
    }
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int code = errno;
      std::printf("ReadFile failed: %d\n", code);
      ::close(fd);
      return code;
    }
    if (n == 0) break;
    if (EVP_DigestUpdate(ctx.get(), block.data(), static_cast<std::size_t>(n)) != 1) {
      std::printf("CryptHashData failed: %d\n", EIO);
      ::close(fd);
      return EIO;
    }
  }
  ::close(fd);
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned int hashLength = 0;
  if (EVP_DigestFinal_ex(ctx.get(), hash, &hashLength) != 1 || hashLength != 16) {
    QMLOG << " CryptGetHashParam failed: " << EIO;
    return 0;  // no digest, so no match
  }
  static const char* kHex = "0123456789abcdef";
  std::string digest;
  for (unsigned int i = 0; i < hashLength; ++i) {
    digest += kHex[hash[i] >> 4];
    digest += kHex[hash[i] & 15];
  }
  std::string versionText;
  if (const auto v = platform::readFileVersion(path)) {
    versionText = std::to_string((*v)[0]) + "." + std::to_string((*v)[1]) + "." + std::to_string((*v)[2]) + "." +
                  std::to_string((*v)[3]);
  }
  QMLOG << " MD5 hash of file " << path << " is " << digest;
  QMLOG << " Version of file " << path << " is " << versionText;
  {
    std::ofstream marker(path + ".db", std::ios::binary | std::ios::trunc);
    if (marker) marker << version << "###" << digest;
  }
  return (!md5.empty() && digest == md5) || (!md5Extra.empty() && digest == md5Extra) ? 1 : 0;
}
