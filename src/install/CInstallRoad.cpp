#include "install/CInstallRoad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "config/CConfigure.h"
#include "config/DownloadNames.h"
#include "engine/CDownLoadImpl.h"
#include "engine/IProgressReceiver.h"
#include "events/EventCatalogue.h"
#include "events/IEventSink.h"
#include "install/CSourceChooser.h"
#include "install/CUninstallRegistry.h"
#include "install/IInstallView.h"
#include "install/InstallFolder.h"
#include "install/MessageKind.h"
#include "install/RoadText.h"
#include "language/LanguageTable.h"
#include "log/Log.h"
#include "platform/EmbeddedSignature.h"
#include "platform/FileLock.h"
#include "platform/Folders.h"
#include "platform/Pause.h"
#include "platform/Process.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Tick.h"
#include "platform/UrlOpener.h"
#include "system/TrustCheck.h"
#include "telemetry/ExceptionReport.h"

namespace {

namespace fs = std::filesystem;

void removeIfExists(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// The marker file's first line, at most 259 characters; false when the file
// cannot be opened.
bool readMarkerLine(const std::string& path, std::string& line) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  char buffer[260] = {};
  in.getline(buffer, sizeof buffer);
  line.assign(buffer);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

CInstallRoad::CInstallRoad(const CConfigure& config, int reportProductId, IInstallView& view, IEventSink& events,
                           std::string tempFolder)
    : config_(config),
      reportProductId_(reportProductId),
      view_(view),
      events_(events),
      tempFolder_(std::move(tempFolder)) {
  if (tempFolder_.empty()) tempFolder_ = platform::userTempFolder();
}

platform::ChildProcess::WaitResult CInstallRoad::waitForExit(platform::ChildProcess& setup,
                                                             std::chrono::milliseconds limit) {
  // In slices, so that a stop request is heard within a fraction of a second.
  constexpr std::chrono::milliseconds kSlice{200};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const auto waited = setup.wait(std::clamp(left, std::chrono::milliseconds(0), kSlice));
    if (waited != platform::ChildProcess::WaitResult::TimedOut || left <= kSlice || stop_.stop_requested()) {
      return waited;
    }
  }
}

CInstallRoad::Result CInstallRoad::stopped(Result& result) {
  QMLOG << " Install road stopped";
  result.outcome = Outcome::Stopped;
  return result;
}

void CInstallRoad::showFailurePage() {
  events_.SendEvent(events::kDownFail.category, events::kDownFail.action, funnel_);
  view_.ShowInstallFailure();
}

void CInstallRoad::failureSequence(std::string_view label, MessageKind kind) {
  events_.SendEvent(events::kDownloaderFailed.category, events::kDownloaderFailed.action, label);
  view_.ShowMessage(kind);
  showFailurePage();
  view_.EnterFinishState(false);
  view_.Restore();
}

CInstallRoad::Verification CInstallRoad::verifySetupFile(const std::string& setupFile, const CConfigure& config,
                                                         std::stop_token stop) {
  // Each check reads the whole file and is bound by its hashing, so the
  // signature is checked on a second thread while the MD5 runs here: the
  // two cost about one MD5 pass. The log keeps its order: the signature's
  // line is written after the MD5 lines.
  const auto checkSignature = [setupFile, stop] { return platform::EmbeddedSignature::verify(setupFile, stop); };
  std::future<platform::EmbeddedSignature::Result> signature;
  try {
    signature = std::async(std::launch::async, checkSignature);
  } catch (const std::system_error&) {
    signature = std::async(std::launch::deferred, checkSignature);  // no thread to be had: in turn
  }
  Verification checks;
  if (config.LoadOrigin != CConfigure::kOriginSkin) {
    checks.md5Failed =
        CDownLoadImpl().checkMD5(setupFile, config.Md5, config.Md5_extra, config.Software_version, stop) == 0;
  }
  const platform::EmbeddedSignature::Result signed_ = signature.get();
  if (stop.stop_requested()) {
    checks.stopped = true;
    return checks;
  }
  checks.signatureFailed = !FuntionImpl::VerifyEmbeddedSignature(setupFile, signed_);
  return checks;
}

CInstallRoad::Result CInstallRoad::run(const RoadInputs& inputs) {
  Result result;
  inputs_ = inputs;
  funnel_ = std::string(inputs_.retry ? events::kLabelRetry : events::kLabelFirst);
  const std::uint32_t t0 = platform::tickCount();
  events_.SendEvent(events::kBeginDownload.category, events::kBeginDownload.action, "");

  const DownloadNames names = makeDownloadNames(config_.Download_url, config_.Software_name, config_.Software_version);
  // Without a private temporary folder the setup would be written and run
  // where others can swap it (or in the working folder): no download then.
  const std::string folder = tempFolder_.empty() ? std::string() : names.downloadFolder(tempFolder_);
  if (folder.empty() || !platform::createDirectories(folder)) {
    events_.SendEvent(events::kDownloaderFailed.category, events::kDownloaderFailed.action, events::kLabelUnknown);
    result.outcome = Outcome::FolderFailed;
    return result;
  }
  // One run per download folder: two installer runs (the terminal one beside
  // the window, or several terminal ones) sharing the setup file would cut
  // it short while the other checks or starts it. Held to the end of the run.
  const platform::FileLock folderLock(names.runLockPath(tempFolder_));
  if (folderLock.state() == platform::FileLock::State::Busy) {
    QMLOG << " Download folder in use by another run (pid " << folderLock.holder() << "): " << folder;
    failureSequence(events::kLabelUnknown, MessageKind::kDownloadBusy);
    result.outcome = Outcome::FolderBusy;
    return result;
  }
  if (!folderLock.held()) {
    QMLOG << " Download folder cannot be locked: " << folderLock.path();
    events_.SendEvent(events::kDownloaderFailed.category, events::kDownloaderFailed.action, events::kLabelUnknown);
    result.outcome = Outcome::FolderFailed;
    return result;
  }

  std::vector<std::string> addresses = config_.DownloadUrls;
  const std::string pageLink = CSourceChooser::findPageDownloadLink(config_.Cnet_download_url);
  if (!pageLink.empty()) addresses.push_back(pageLink);
  CSourceChooser chooser(folder, config_.Software_name, view_, inputs_.installLabelTemplate, events_, stop_);
  std::string address = chooser.checkRemotePath(addresses, config_.Downloader_type);
  if (stop_.stop_requested()) return stopped(result);
  view_.SetAdviceUrl(address);
  const std::uint32_t t1 = platform::tickCount();
  QMLOG << " Speed-Test Totally Take " << std::floor(static_cast<double>(t1 - t0) * 100) / 100 << " ms";

  const std::string setupFile = names.setupFilePath(tempFolder_);
  const std::string taskInfoFile = setupFile + ".xml";
  const std::string markerFile = setupFile + ".db";
  result.setupFile = setupFile;

  std::string markerLine;
  const bool haveMarker = readMarkerLine(markerFile, markerLine);
  if (!road::reuseEarlierDownload(haveMarker ? &markerLine : nullptr, config_.Software_version, config_.Md5,
                                  config_.Md5_extra)) {
    removeIfExists(setupFile);
    removeIfExists(taskInfoFile);
  }
  if (haveMarker) removeIfExists(markerFile);
  if (!platform::fileExists(setupFile) && platform::fileExists(taskInfoFile)) removeIfExists(taskInfoFile);

  IProgressReceiver* receiver = view_.DownloadProgressReceiver();
  const bool fromSkin = config_.LoadOrigin == CConfigure::kOriginSkin;
  if (fromSkin) {
    QMLOG << " Configure Load From File, clearAppData Before Download! ";
    removeIfExists(setupFile);
    removeIfExists(taskInfoFile);
  }

  CDownLoadImpl engine = connectivity_ ? CDownLoadImpl(connectivity_) : CDownLoadImpl();
  bool cdn = CDownLoadImpl::isCdnAddress(address);
  events_.SendEvent(events::kDownloading.category, events::kDownloading.action, funnel_);
  DownloadResult downloadResult = engine.SuperDownloadFile(address, setupFile, events_, receiver, stop_);
  if (downloadResult == DownloadResult::kCdnRefused) {
    for (const std::string& other : addresses) {
      if (other == address) continue;
      removeIfExists(taskInfoFile);
      QMLOG << " Use New Url: " << other;
      address = other;
      cdn = CDownLoadImpl::isCdnAddress(address);
      view_.SetAdviceUrl(address);
      events_.SendEvent(events::kDownloading.category, events::kDownloading.action, funnel_);
      downloadResult = engine.SuperDownloadFile(address, setupFile, events_, receiver, stop_);
      break;
    }
  }
  result.addressUsed = address;
  result.downloadResult = downloadResult;
  if (downloadResult == DownloadResult::kStopped) return stopped(result);

  const std::uint32_t t2 = platform::tickCount();
  const std::string duration = road::durationLabel((t2 - t1) / 1000);
  QMLOG << " Download Totally Takes about " << duration << " And Send To Server";
  events_.SendEvent(events::kDownloadTimeCategory, cdn ? events::kKindCdn : events::kKindServer, duration);

  if (downloadResult != DownloadResult::kComplete) {
    char label[32];
    std::snprintf(label, sizeof label, "error%d", toInt(downloadResult));
    events_.SendEvent(events::kDownErrorCode.category, events::kDownErrorCode.action, label);
    result.outcome = Outcome::DownloadFailed;
    switch (downloadResult) {
      case DownloadResult::kIncomplete:
        failureSequence("-1", MessageKind::kUrlFail);
        break;
      case DownloadResult::kNoConnection:
        failureSequence("-2", MessageKind::kInternetFail);
        break;
      case DownloadResult::kNoProgress:
        failureSequence("-3", MessageKind::kInternetTimeout);
        break;
      case DownloadResult::kCdnRefused:
        CUninstallRegistry(config_.Software_name).countCdnFailure();
        failureSequence("-4", MessageKind::kInternetTimeout);
        break;
      case DownloadResult::kNoSpace:
        // Waiting or another address cannot help: the user must make room.
        failureSequence("-6", MessageKind::kNoEnoughSpace);
        break;
      default:
        events_.SendEvent(events::kDownloaderFailed.category, events::kDownloaderFailed.action, events::kLabelUnknown);
        result.outcome = Outcome::UnknownResult;
        break;
    }
    return result;
  }

  const Verification checks = verifySetupFile(setupFile, config_, stop_);
  if (checks.stopped) return stopped(result);
  const bool md5Failed = checks.md5Failed;
  const bool signatureFailed = checks.signatureFailed;
  if (md5Failed || signatureFailed) {
    SendExceptionReport(reportProductId_, config_.LoadOrigin, md5Failed, signatureFailed);
  }
  if (signatureFailed) {
    failureSequence("-5", MessageKind::kMd5Fail);
    result.outcome = Outcome::SignatureFailed;
    return result;
  }

  events_.SendEvent(events::kDownloadSuccess.category, events::kDownloadSuccess.action, "");
  events_.SendEvent(events::kBeginInstall.category, events::kBeginInstall.action, "");
  events_.SendEvent(events::kDownFinish.category, events::kDownFinish.action, funnel_);

  result.installFolder = inputs_.installFolder;
  // The product name comes from a server: it names the log only as a single
  // harmless path component.
  const std::string logPath = tempFolder_ + road::setupLogName(productFolderName(config_.Software_name));
  const std::uint32_t installStart = t2;
  if (stop_.stop_requested()) return stopped(result);
  const Outcome setup = waitForSetup(setupFile, logPath);
  if (setup != Outcome::Installed) {
    result.outcome = setup;
    result.setupLeftRunning = setupLeftRunning_;
    return result;
  }

  const std::string& pageUrl = inputs_.productPageUrl;
  if (!pageUrl.empty()) {
    QMLOG << " Open Url: " << pageUrl;
    if (platform::isWebAddress(pageUrl)) view_.OpenUrl(pageUrl);
  }
  view_.EnterFinishState(true);
  view_.Restore();

  const std::uint32_t t3 = platform::tickCount();
  const double minutes = std::floor(static_cast<double>(t3 - installStart) / 1000 / 60 * 100) / 100;
  char minutesText[64];
  std::snprintf(minutesText, sizeof minutesText, "%.1f", minutes);
  QMLOG << " Install Totally Take " << minutesText << " minutes And Send To Server";
  events_.SendEvent(events::kInstallProgramTime.category, events::kInstallProgramTime.action, minutesText);
  result.outcome = Outcome::Installed;
  return result;
}

void CInstallRoad::setupFailure() {
  events_.SendEvent(events::kInstallFailed.category, events::kInstallFailed.action, "");
  showFailurePage();
  view_.ShowMessage(MessageKind::kInstallRunTimeOut);
  view_.EnterFinishState(false);
  view_.Restore();
}

CInstallRoad::Outcome CInstallRoad::waitForSetup(const std::string& setupFile, const std::string& logPath) {
  const std::string& installFolder = inputs_.installFolder;
  const std::string code = language::setupCode(inputs_.languageIndex, config_.Downloader_id);
  QMLOG << " [Download File Path]: " << setupFile;
  QMLOG << " [Start Install CmdLine]: " << road::setupCommandLineText(installFolder, code, logPath);
  events_.SendEvent(events::kProgramInstall.category, events::kProgramInstall.action, funnel_);

  std::vector<std::string> argv = {setupFile};
  for (std::string& piece : road::setupArguments(installFolder, code, logPath)) argv.push_back(std::move(piece));
  platform::SpawnOptions options;
  options.makeExecutable = true;
  int startError = 0;
  std::optional<platform::ChildProcess> setup = platform::ChildProcess::start(setupFile, argv, options, &startError);
  if (!setup) QMLOG << " CreateProcess failed (" << startError << ")";

  // The designed pass is a one-second wait and a one-second pause; only
  // tests shorten it.
  const std::chrono::milliseconds passMs = platform::settingMs(platform::settings::kTestSetupPassMs);
  float f = 0;
  int n = 0;
  bool finished = false;
  // A setup that could not be started has nothing to wait for: it takes the
  // time-out branch at once.
  while (setup) {
    const auto waited = waitForExit(*setup, passMs);
    if (stop_.stop_requested()) {
      // Stopping the installer does not stop the setup half way through.
      QMLOG << " Stopped while the setup runs, nWaitSeconds: " << n;
      setup->detach();
      return Outcome::Stopped;
    }
    if (waited == platform::ChildProcess::WaitResult::Exited) {
      finished = true;
      break;
    }
    if (waited == platform::ChildProcess::WaitResult::Failed || n > kSetupWaitPasses) break;
    f = road::setupWaitStep(f);
    showProgress(static_cast<double>(f) + 90);
    if (!platform::pause(passMs, stop_)) {
      // Stopping the installer does not stop the setup half way through.
      QMLOG << " Stopped while the setup runs, nWaitSeconds: " << n;
      setup->detach();
      return Outcome::Stopped;
    }
    ++n;
  }
  if (!finished) {
    QMLOG << " Cmd nWaitSeconds timed out: " << n;
    setupFailure();
    // The setup is left running; the front end keeps it to know when it has
    // ended, and has it reaped then.
    // When the last holder lets go, a setup still running is reaped in the
    // background when it ends.
    if (setup) {
      setupLeftRunning_.reset(new platform::ChildProcess(std::move(*setup)), [](platform::ChildProcess* child) {
        child->detach();
        delete child;
      });
    }
    return Outcome::SetupTimedOut;
  }
  QMLOG << " Cmd Finished, nWaitSeconds: " << n;
  // A setup that says it failed has not installed the product: reporting
  // success would send the user to an empty folder.
  if (setup->exitCode() != 0) {
    QMLOG << " Setup failed, exit code: " << setup->exitCode();
    setupFailure();
    return Outcome::SetupFailed;
  }
  showProgress(100.0);
  events_.SendEvent(events::kInstallFinish.category, events::kInstallFinish.action, "");
  events_.SendEvent(events::kProgramFinish.category, events::kProgramFinish.action, funnel_);
  return Outcome::Installed;
}
