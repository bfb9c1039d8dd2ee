// The install road's decisions, kept apart from its actions. From what a run
// knows (the configuration's part, the front end's inputs, what was found on
// disk) and the results of the steps so far, `nextSteps` names the steps that
// come next, in order: the source choice, which files of an earlier download
// go, the download and its one CDN failover, the checks of the file, which
// failure (event label, message kind) each result gets, the setup, the
// product page and the finish. CInstallRoad carries the steps out, one log
// line each, and reports their results back for the next decision.
//
// Pure functions of their arguments; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/DownloadResult.h"
#include "install/MessageKind.h"

namespace road {

// How a run ended (CInstallRoad::Outcome).
enum class Outcome {
  Installed,        // the setup ran to its end
  FolderFailed,     // the download folder could not be made
  DownloadFailed,   // the download result says why (-1..-4, -6)
  SignatureFailed,  // the setup file's signature did not verify
  SetupTimedOut,    // the setup did not end in time, or could not be started
  UnknownResult,    // a download result the road does not know
  Stopped,          // the front end asked the run to stop; nothing was shown
  SetupFailed,      // the setup ended with an exit code other than 0
  FolderBusy,       // another run holds the download folder; nothing was touched
};

// What is known when the run starts.
struct RoadFacts {
  std::vector<std::string> candidates;  // the configuration's addresses, then the page's link
  std::int32_t downloaderType = 3;
  bool fromSkin = false;  // the configuration came from the skin's labels
  std::string version;    // Software_version
  std::string md5;
  std::string md5Extra;
  std::string setupFile;
  std::string taskInfoFile;
  std::string markerFile;
  std::string productPageUrl;  // empty: none
};

// The earlier download's files, as found once the source is chosen.
struct FoundOnDisk {
  std::optional<std::string> markerLine;  // nullopt: the marker file could not be opened
  bool setupExists = false;
  bool taskInfoExists = false;
};

// The checks of the downloaded file.
struct Verification {
  bool md5Failed = false;
  bool signatureFailed = false;
  bool stopped = false;  // a stop cut the checks short: neither result holds
};

// How the setup's wait ended.
enum class SetupEnd { kFinished, kTimedOut, kFailed, kStopped };

// The results reported back so far.
struct RoadSoFar {
  enum class Stage { kStarted, kSourceChosen, kDownloaded, kVerified, kSetupEnded };
  Stage stage = Stage::kStarted;
  bool stopped = false;            // a stop was heard at the end of the last step
  std::string inUse;               // the address in use: chosen, or taken by the failover
  bool sourceLackedSpace = false;  // no address chosen: the file did not fit the download folder
  FoundOnDisk found;
  DownloadResult download = DownloadResult::kIncomplete;  // of the last download
  bool failedOver = false;
  Verification checks;
  SetupEnd setup = SetupEnd::kFinished;
};

enum class StepKind {
  kChooseSource,         // the candidates by the downloader type: fixed, or speed-tested
  kDeleteFile,           // target: a file of the earlier download
  kClearForSkin,         // a configuration from the skin downloads afresh: its log line
  kDownload,             // target: the address in use
  kFailover,             // target: the next address; the task-info file goes first
  kRecordDuration,       // the download time's log line and event
  kReportDownloadError,  // "DownErrorCode" with "error%d"
  kFail,                 // the failure sequence (event label, message kind)
  kUnknownResult,        // "DownloaderFailed" "Unknown"; the window stays as it is
  kVerify,               // the MD5 (when `withMd5`) and the signature
  kReportException,      // the exception report of the failed checks
  kStartInstall,         // the events before the setup
  kRunSetup,             // the silent setup and its bounded wait
  kSetupFailure,         // the setup timed out or failed: failure page, then message kind 6
  kOpenPage,             // target: the product page
  kFinish,               // the finish page and the install time
  kStop,                 // the run ends as asked; nothing is shown
};

struct Step {
  StepKind kind = StepKind::kStop;
  std::string target;
  std::string failedLabel;                            // kFail: the "DownloaderFailed" event's label
  MessageKind message = MessageKind::kLayoutDefault;  // kFail: the box shown
  bool countCdnFailure = false;                       // kFail: the CDN failure count goes up first
  bool withMd5 = true;                                // kVerify
  Outcome outcome = Outcome::Stopped;                 // the run's outcome when the step ends it

  // Ends the run once carried out.
  bool endsRun() const;
  // The step's log line (without the leading caption).
  std::string describe() const;
};

std::vector<Step> nextSteps(const RoadFacts& facts, const RoadSoFar& soFar);

// The parts of the decision, for the table tests and the steps above.
// Which files of an earlier download go, in order (each one that exists).
std::vector<Step> reuseSteps(const RoadFacts& facts, const FoundOnDisk& found);
// The failure a download result gets, or nullopt for one the road does not
// know (kComplete and kStopped are not failures).
std::optional<Step> downloadFailure(DownloadResult result);
// The address the one failover takes: the first candidate that is not the
// address in use; nullopt when there is none.
std::optional<std::string> failoverAddress(const std::vector<std::string>& candidates, const std::string& inUse);

}  // namespace road
