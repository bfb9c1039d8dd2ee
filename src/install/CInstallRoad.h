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
#include <stop_token>
#include <string>
#include <utility>

#include "engine/CDownLoadImpl.h"
#include "install/InstallProgress.h"
#include "install/MessageKind.h"
#include "install/RoadInputs.h"
#include "platform/Process.h"

class CConfigure;
class IEventSink;
class IInstallView;

class CInstallRoad {
 public:
  enum class Outcome {
    Installed,        // the setup ran to its end
    FolderFailed,     // the download folder could not be made
    DownloadFailed,   // downloadResult says why (-1..-4, -6)
    SignatureFailed,  // the setup file's signature did not verify
    SetupTimedOut,    // the setup did not end in time, or could not be started
    UnknownResult,    // a download result the road does not know
    Stopped,          // the front end asked the run to stop; nothing was shown
    SetupFailed,      // the setup ended with an exit code other than 0
    FolderBusy,       // another run holds the download folder; nothing was touched
  };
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
  struct Verification {
    bool md5Failed = false;
    bool signatureFailed = false;
    bool stopped = false;  // a stop cut the checks short: neither result holds
  };
  static Verification verifySetupFile(const std::string& setupFile, const CConfigure& config,
                                      std::stop_token stop = {});

 private:
  void failureSequence(std::string_view label, MessageKind kind);
  Result stopped(Result& result);
  platform::ChildProcess::WaitResult waitForExit(platform::ChildProcess& setup, std::chrono::milliseconds limit);
  void showFailurePage();
  // Installed when the setup ended with exit code 0; otherwise the failure
  // has been shown (the time-out's message for both) and the outcome says why.
  Outcome waitForSetup(const std::string& setupFile, const std::string& logPath);
  std::shared_ptr<platform::ChildProcess> setupLeftRunning_;
  void setupFailure();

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
};
