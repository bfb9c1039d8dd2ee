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
#include "install/RoadPlan.h"
#include "install/RoadText.h"
#include "language/LanguageTable.h"
#include "log/Log.h"
#include "platform/CurlDefaults.h"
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

// A proxy that wants credentials fails every transfer alike; the planned
// message of a failed download would send the user to look at the network
// instead of at the proxy's password. Every address is asked: the one in use
// may be reached without the proxy. The event keeps its planned label.
MessageKind downloadFailureKind(MessageKind planned, const std::vector<std::string>& addresses) {
  if (planned != MessageKind::kUrlFail && planned != MessageKind::kInternetFail &&
      planned != MessageKind::kInternetTimeout) {
    return planned;
  }
  for (const std::string& address : addresses) {
    if (!platform::proxyAsksForCredentials(address)) continue;
    QMLOG << " Proxy asks for credentials: " << platform::refusingProxy();
    return MessageKind::kProxyAuth;
  }
  return planned;
}

// The error_code overload reports trouble instead of throwing, so a missing or locked file does
// not end the run.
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
  // An empty file still counts as a marker: the line is empty but the result is true, and run()
  // passes the two cases on differently.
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
  // If this is empty as well, run() ends with FolderFailed before anything is downloaded.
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

// Shared by failed downloads and failed setups, so both count under kDownFail with the label of
// this run.
void CInstallRoad::showFailurePage() {
  events_.SendEvent(events::kDownFail.category, events::kDownFail.action, funnel_);
  view_.ShowInstallFailure();
}

void CInstallRoad::showFolderFailure() {
  // Left as it was, the window would say "installing" for good and the
  // terminal would end without a word: the failure page says what happened
  // and offers Try again. No box fits (the install folder is not at fault),
  // and the events stay the designed ones.
  view_.ShowInstallFailure();
  endFailed();
}

void CInstallRoad::endFailed() {
  view_.EnterFinishState(false);
  view_.Restore();
}

void CInstallRoad::failureSequence(std::string_view label, MessageKind kind) {
  events_.SendEvent(events::kDownloaderFailed.category, events::kDownloaderFailed.action, label);
  view_.ShowMessage(kind);
  showFailurePage();
  endFailed();
}

CInstallRoad::Verification CInstallRoad::verifySetupFile(const std::string& setupFile, const CConfigure& config,
                                                         const std::stop_token& stop) {
  return checkSetupFile(setupFile, config, stop, config.LoadOrigin != CConfigure::kOriginSkin);
}

CInstallRoad::Verification CInstallRoad::checkSetupFile(const std::string& setupFile, const CConfigure& config,
                                                        const std::stop_token& stop, bool withMd5) {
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
  if (withMd5) {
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
  Run run;
  inputs_ = inputs;
  run_ = &run;
  funnel_ = std::string(inputs_.retry ? events::kLabelRetry : events::kLabelFirst);
  run.t0 = platform::tickCount();
  events_.SendEvent(events::kBeginDownload.category, events::kBeginDownload.action, "");

  const DownloadNames names = makeDownloadNames(config_.Download_url, config_.Software_name, config_.Software_version);
  std::optional<platform::FileLock> folderLock;  // held to the end of the run
  if (const std::optional<Outcome> refused = takeDownloadFolder(names, folderLock)) {
    run.result.outcome = *refused;
  } else {
    run.facts = roadFacts(names);
    run.result.setupFile = run.facts.setupFile;
    if (connectivity_) {
      run.engine.emplace(connectivity_);
    } else {
      run.engine.emplace();
    }
    run.result.outcome = carryOutThePlan();
  }
  run_ = nullptr;
  return run.result;
}

std::optional<CInstallRoad::Outcome> CInstallRoad::takeDownloadFolder(const DownloadNames& names,
                                                                      std::optional<platform::FileLock>& lock) {
  // Without a private temporary folder the setup would be written and run
  // where others can swap it (or in the working folder): no download then.
  const std::string folder = tempFolder_.empty() ? std::string() : names.downloadFolder(tempFolder_);
  if (folder.empty() || !platform::createDirectories(folder)) {
    events_.SendEvent(events::kDownloaderFailed.category, events::kDownloaderFailed.action, events::kLabelUnknown);
    showFolderFailure();
    return Outcome::FolderFailed;
  }
  // One run per download folder: two installer runs (the terminal one beside
  // the window, or several terminal ones) sharing the setup file would cut
  // it short while the other checks or starts it.
  lock.emplace(names.runLockPath(tempFolder_));
  if (lock->state() == platform::FileLock::State::Busy) {
    QMLOG << " Download folder in use by another run (pid " << lock->holder() << "): " << folder;
    failureSequence(events::kLabelUnknown, MessageKind::kDownloadBusy);
    return Outcome::FolderBusy;
  }
  if (!lock->held()) {
    QMLOG << " Download folder cannot be locked: " << lock->path();
    events_.SendEvent(events::kDownloaderFailed.category, events::kDownloaderFailed.action, events::kLabelUnknown);
    showFolderFailure();
    return Outcome::FolderFailed;
  }
  run_->folder = folder;
  return std::nullopt;
}

CInstallRoad::Outcome CInstallRoad::carryOutThePlan() {
  // The planner names the next steps from what is known so far; each is
  // carried out (and logged) in turn, until one ends the run.
  for (;;) {
    for (const road::Step& step : road::nextSteps(run_->facts, run_->soFar)) {
      QMLOG << " Road step: " << step.describe();
      apply(step);
      if (!step.endsRun()) continue;
      if (step.outcome == Outcome::Stopped) QMLOG << " Install road stopped";
      return step.outcome;
    }
  }
}

road::RoadFacts CInstallRoad::roadFacts(const DownloadNames& names) const {
  road::RoadFacts facts;
  facts.candidates = config_.DownloadUrls;
  const std::string pageLink = CSourceChooser::findPageDownloadLink(config_.Cnet_download_url);
  if (!pageLink.empty()) facts.candidates.push_back(pageLink);
  facts.downloaderType = config_.Downloader_type;
  facts.fromSkin = config_.LoadOrigin == CConfigure::kOriginSkin;
  facts.version = config_.Software_version;
  facts.md5 = config_.Md5;
  facts.md5Extra = config_.Md5_extra;
  facts.setupFile = names.setupFilePath(tempFolder_);
  facts.taskInfoFile = facts.setupFile + ".xml";
  facts.markerFile = facts.setupFile + ".db";
  facts.productPageUrl = inputs_.productPageUrl;
  return facts;
}

void CInstallRoad::apply(const road::Step& step) {
  Run& run = *run_;
  using road::StepKind;
  switch (step.kind) {
    case StepKind::kChooseSource:
      return chooseSource();
    case StepKind::kDeleteFile:
      return removeIfExists(step.target);
    case StepKind::kClearForSkin:
      QMLOG << " Configure Load From File, clearAppData Before Download! ";
      return;
    case StepKind::kDownload:
      return download(step.target);
    case StepKind::kFailover:
      removeIfExists(run.facts.taskInfoFile);
      QMLOG << " Use New Url: " << step.target;
      run.soFar.inUse = step.target;
      run.soFar.failedOver = true;
      view_.SetAdviceUrl(step.target);
      return;
    case StepKind::kRecordDuration:
      return recordDownloadTime();
    case StepKind::kReportDownloadError:
      events_.SendEvent(events::kDownErrorCode.category, events::kDownErrorCode.action, step.target);
      return;
    case StepKind::kFail:
      if (step.countCdnFailure) CUninstallRegistry(config_.Software_name).countCdnFailure();
      return failureSequence(step.failedLabel, downloadFailureKind(step.message, run.facts.candidates));
    case StepKind::kUnknownResult:
      events_.SendEvent(events::kDownloaderFailed.category, events::kDownloaderFailed.action, events::kLabelUnknown);
      return;
    case StepKind::kVerify:
      return verify(step.withMd5);
    case StepKind::kReportException:
      SendExceptionReport(reportProductId_, config_.LoadOrigin, run.soFar.checks.md5Failed,
                          run.soFar.checks.signatureFailed);
      return;
    default:
      return applyInstallStep(step);
  }
}

void CInstallRoad::applyInstallStep(const road::Step& step) {
  using road::StepKind;
  switch (step.kind) {
    case StepKind::kStartInstall:
      events_.SendEvent(events::kDownloadSuccess.category, events::kDownloadSuccess.action, "");
      events_.SendEvent(events::kBeginInstall.category, events::kBeginInstall.action, "");
      events_.SendEvent(events::kDownFinish.category, events::kDownFinish.action, funnel_);
      run_->result.installFolder = inputs_.installFolder;
      return;
    case StepKind::kRunSetup:
      return runSetup();
    case StepKind::kSetupFailure:
      run_->result.setupLeftRunning = setupLeftRunning_;
      return setupFailure();
    case StepKind::kOpenPage:
      QMLOG << " Open Url: " << step.target;
      if (platform::isWebAddress(step.target)) view_.OpenUrl(step.target);
      return;
    case StepKind::kFinish:
      return finish();
    default:
      return;
  }
}

void CInstallRoad::chooseSource() {
  Run& run = *run_;
  CSourceChooser chooser(run.folder, config_.Software_name, view_, inputs_.installLabelTemplate, events_, stop_);
  run.soFar.inUse = chooser.checkRemotePath(run.facts.candidates, run.facts.downloaderType);
  run.soFar.sourceLackedSpace = run.soFar.inUse.empty() && chooser.lackedSpace();
  run.soFar.stage = road::RoadSoFar::Stage::kSourceChosen;
  if (stop_.stop_requested()) {
    run.soFar.stopped = true;
    return;
  }
  view_.SetAdviceUrl(run.soFar.inUse);
  run.t1 = platform::tickCount();
  QMLOG << " Speed-Test Totally Take " << std::floor(static_cast<double>(run.t1 - run.t0) * 100) / 100 << " ms";

  std::string markerLine;
  road::FoundOnDisk& found = run.soFar.found;
  if (readMarkerLine(run.facts.markerFile, markerLine)) found.markerLine = markerLine;
  found.setupExists = platform::fileExists(run.facts.setupFile);
  found.taskInfoExists = platform::fileExists(run.facts.taskInfoFile);
}

void CInstallRoad::download(const std::string& address) {
  Run& run = *run_;
  events_.SendEvent(events::kDownloading.category, events::kDownloading.action, funnel_);
  run.soFar.download =
      run.engine->SuperDownloadFile(address, run.facts.setupFile, events_, view_.DownloadProgressReceiver(), stop_);
  run.soFar.stage = road::RoadSoFar::Stage::kDownloaded;
  run.result.addressUsed = address;
  run.result.downloadResult = run.soFar.download;
}

void CInstallRoad::recordDownloadTime() {
  Run& run = *run_;
  run.t2 = platform::tickCount();
  const std::string duration = road::durationLabel((run.t2 - run.t1) / 1000);
  QMLOG << " Download Totally Takes about " << duration << " And Send To Server";
  const bool cdn = CDownLoadImpl::isCdnAddress(run.soFar.inUse);
  events_.SendEvent(events::kDownloadTimeCategory, cdn ? events::kKindCdn : events::kKindServer, duration);
}

void CInstallRoad::verify(bool withMd5) {
  Run& run = *run_;
  run.soFar.checks = checkSetupFile(run.facts.setupFile, config_, stop_, withMd5);
  run.soFar.stage = road::RoadSoFar::Stage::kVerified;
}

void CInstallRoad::runSetup() {
  Run& run = *run_;
  run.soFar.stage = road::RoadSoFar::Stage::kSetupEnded;
  if (stop_.stop_requested()) {
    run.soFar.setup = road::SetupEnd::kStopped;
    return;
  }
  // The product name comes from a server: it names the log only as a single
  // harmless path component.
  const std::string logPath = tempFolder_ + road::setupLogName(productFolderName(config_.Software_name));
  run.soFar.setup = waitForSetup(run.facts.setupFile, logPath);
}

void CInstallRoad::finish() {
  Run& run = *run_;
  view_.EnterFinishState(true);
  view_.Restore();
  const std::uint32_t t3 = platform::tickCount();
  const double minutes = std::floor(static_cast<double>(t3 - run.t2) / 1000 / 60 * 100) / 100;
  const std::string minutesText = platform::formatText("%.1f", minutes);
  QMLOG << " Install Totally Take " << minutesText << " minutes And Send To Server";
  events_.SendEvent(events::kInstallProgramTime.category, events::kInstallProgramTime.action, minutesText);
}

void CInstallRoad::setupFailure() {
  events_.SendEvent(events::kInstallFailed.category, events::kInstallFailed.action, "");
  showFailurePage();
  view_.ShowMessage(MessageKind::kInstallRunTimeOut);
  endFailed();
}

std::optional<platform::ChildProcess> CInstallRoad::startSetup(const std::string& setupFile,
                                                               const std::string& logPath) {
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
  return setup;
}

road::SetupEnd CInstallRoad::waitForSetup(const std::string& setupFile, const std::string& logPath) {
  std::optional<platform::ChildProcess> setup = startSetup(setupFile, logPath);
  // The designed pass is a one-second wait and a one-second pause; only
  // tests shorten it.
  const std::chrono::milliseconds passMs = platform::settingMs(platform::settings::kTestSetupPassMs);
  float f = 0;
  int n = 0;
  // A setup that could not be started has nothing to wait for: it takes the
  // time-out branch at once.
  while (setup) {
    const auto waited = waitForExit(*setup, passMs);
    if (stop_.stop_requested()) return leftRunningWhenStopped(*setup, n);
    if (waited == platform::ChildProcess::WaitResult::Exited) return setupEnded(*setup, n);
    if (waited == platform::ChildProcess::WaitResult::Failed || n > kSetupWaitPasses) break;
    f = road::setupWaitStep(f);
    showProgress(static_cast<double>(f) + 90);
    if (!platform::pause(passMs, stop_)) return leftRunningWhenStopped(*setup, n);
    ++n;
  }
  QMLOG << " Cmd nWaitSeconds timed out: " << n;
  // The setup is left running; the front end keeps it to know when it has
  // ended. When the last holder lets go, a setup still running is reaped in
  // the background when it ends.
  if (setup) {
    setupLeftRunning_.reset(new platform::ChildProcess(std::move(*setup)), [](platform::ChildProcess* child) {
      child->detach();
      delete child;
    });
  }
  return road::SetupEnd::kTimedOut;
}

road::SetupEnd CInstallRoad::leftRunningWhenStopped(platform::ChildProcess& setup, int passes) {
  // Stopping the installer does not stop the setup half way through.
  QMLOG << " Stopped while the setup runs, nWaitSeconds: " << passes;
  setup.detach();
  return road::SetupEnd::kStopped;
}

road::SetupEnd CInstallRoad::setupEnded(platform::ChildProcess& setup, int passes) {
  QMLOG << " Cmd Finished, nWaitSeconds: " << passes;
  // A setup that says it failed has not installed the product: reporting
  // success would send the user to an empty folder.
  if (setup.exitCode() != 0) {
    QMLOG << " Setup failed, exit code: " << setup.exitCode();
    return road::SetupEnd::kFailed;
  }
  showProgress(100.0);
  events_.SendEvent(events::kInstallFinish.category, events::kInstallFinish.action, "");
  events_.SendEvent(events::kProgramFinish.category, events::kProgramFinish.action, funnel_);
  return road::SetupEnd::kFinished;
}
