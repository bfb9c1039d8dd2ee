// One run of the install road: download folder, source choice, reuse of an
// earlier download, the download with one CDN failover, verification, the
// silent setup with its bounded wait, the product page and the finish state.
// The window (or the terminal front end) is reached only through the view.
//
// Threads: run() is called on the install thread and returns when the run
// has ended; it calls the view on that thread (ShowMessage blocks there until
// answered) and queues events to the sink. One run at a time per object.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "engine/CDownLoadImpl.h"
#include "install/InstallProgress.h"
#include "install/MessageKind.h"
#include "install/RoadInputs.h"
#include "install/RoadPlan.h"
#include "platform/FileLock.h"
#include "platform/Process.h"

class CConfigure;
struct DownloadNames;
class IEventSink;
class IInstallView;

class CInstallRoad {
 public:
  using Outcome = road::Outcome;
  struct Result {
    Outcome outcome = Outcome::UnknownResult;
    DownloadResult downloadResult = DownloadResult::kIncomplete;
    std::string setupFile;
    std::string installFolder;
    std::string addressUsed;
    // A setup that did not end in time is left running; a new run must not
    // start while it still runs (it reads the setup file). Null otherwise.
    std::shared_ptr<platform::ChildProcess> setupLeftRunning;
  };

  static constexpr int kSetupWaitPasses = 240;  // time-out on the wait after the 241st pass

  // reportProductId is the Downloader_id label as read at start-up: the
  // exception report names the product this program was built for, even
  // when the service's answer carries an id of its own. tempFolder ends
  // with "/"; empty takes the user's temporary folder.
  CInstallRoad(const CConfigure& config, int reportProductId, IInstallView& view, IEventSink& events,
               std::string tempFolder = {});

  // The download's "is there a connection" question; the system's answer
  // unless replaced (tests stand in for a lost connection). Before run().
  void setConnectivityCheck(CDownLoadImpl::ConnectivityCheck check) { connectivity_ = std::move(check); }

  // One run with the front end's inputs, taken when the run starts.
  Result run(const RoadInputs& inputs);

  // Asking this token to stop ends the run within about a second from any
  // stage: the speed test, the download (its task-info file saved), the
  // checks of the file, the wait for the setup (which is left running).
  // Before run().
  void setStopToken(std::stop_token stop) { stop_ = std::move(stop); }

  // The checks of a downloaded setup file: MD5 against the configuration's
  // digests (not for a configuration from the skin; writes the marker file;
  // only a digest matching neither counts as failed) and the embedded
  // signature. Logs as the road does. Any thread.
  using Verification = road::Verification;
  static Verification verifySetupFile(const std::string& setupFile, const CConfigure& config,
                                      const std::stop_token& stop = {});

 private:
  // What one run knows and has done so far.
  struct Run {
    Result result;
    road::RoadFacts facts;
    road::RoadSoFar soFar;
    std::string folder;                    // the download folder
    std::optional<CDownLoadImpl> engine;   // one for the run
    std::uint32_t t0 = 0, t1 = 0, t2 = 0;  // start, source chosen, downloaded
  };

  road::RoadFacts roadFacts(const DownloadNames& names) const;
  // The failure page and finish state of a run that has no download folder.
  void showFolderFailure();
  // The finish state of a run that failed, with the window brought back.
  void endFailed();
  // Makes the download folder and takes its lock; the outcome that ends the
  // run when either cannot be had.
  std::optional<Outcome> takeDownloadFolder(const DownloadNames& names, std::optional<platform::FileLock>& lock);
  Outcome carryOutThePlan();
  // Carries out one step of the plan and records its result in the run.
  void apply(const road::Step& step);
  void applyInstallStep(const road::Step& step);
  void chooseSource();
  void download(const std::string& address);
  void recordDownloadTime();
  void verify(bool withMd5);
  void runSetup();
  void finish();
  static Verification checkSetupFile(const std::string& setupFile, const CConfigure& config,
                                     const std::stop_token& stop, bool withMd5);

  void failureSequence(std::string_view label, MessageKind kind);
  platform::ChildProcess::WaitResult waitForExit(platform::ChildProcess& setup, std::chrono::milliseconds limit);
  void showFailurePage();
  std::optional<platform::ChildProcess> startSetup(const std::string& setupFile, const std::string& logPath);
  road::SetupEnd waitForSetup(const std::string& setupFile, const std::string& logPath);
  road::SetupEnd leftRunningWhenStopped(platform::ChildProcess& setup, int passes);
  road::SetupEnd setupEnded(platform::ChildProcess& setup, int passes);
  void setupFailure();
  std::shared_ptr<platform::ChildProcess> setupLeftRunning_;

  void showProgress(double value) { showInstallProgress(view_, inputs_.installLabelTemplate, value); }

  const CConfigure& config_;
  int reportProductId_;
  IInstallView& view_;
  IEventSink& events_;
  std::string tempFolder_;
  RoadInputs inputs_;  // of the run under way
  std::stop_token stop_;
  std::string funnel_;
  CDownLoadImpl::ConnectivityCheck connectivity_;
  Run* run_ = nullptr;  // the run under way
};
