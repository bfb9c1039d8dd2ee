#include "install/RoadPlan.h"

#include "install/RoadText.h"

namespace road {
namespace {

Step step(StepKind kind, std::string target = {}) {
  Step s;
  s.kind = kind;
  s.target = std::move(target);
  return s;
}

Step failure(const char* label, MessageKind message, Outcome outcome, bool countCdnFailure = false) {
  Step s = step(StepKind::kFail);
  s.failedLabel = label;
  s.message = message;
  s.outcome = outcome;
  s.countCdnFailure = countCdnFailure;
  return s;
}

Step ending(StepKind kind, Outcome outcome) {
  Step s = step(kind);
  s.outcome = outcome;
  return s;
}

std::vector<Step> afterDownload(const RoadFacts& facts, const RoadSoFar& soFar);

std::vector<Step> afterSourceChosen(const RoadFacts& facts, const RoadSoFar& soFar) {
  if (soFar.inUse.empty() && soFar.sourceLackedSpace) {
    // The speed test found no room for the file: the download would fail
    // the same way, and "no connection to the server" would be untrue.
    RoadSoFar asDownloaded = soFar;
    asDownloaded.download = DownloadResult::kNoSpace;
    return afterDownload(facts, asDownloaded);
  }
  std::vector<Step> steps = reuseSteps(facts, soFar.found);
  if (facts.fromSkin) {
    steps.push_back(step(StepKind::kClearForSkin));
    steps.push_back(step(StepKind::kDeleteFile, facts.setupFile));
    steps.push_back(step(StepKind::kDeleteFile, facts.taskInfoFile));
  }
  steps.push_back(step(StepKind::kDownload, soFar.inUse));
  return steps;
}

std::vector<Step> afterDownload(const RoadFacts& facts, const RoadSoFar& soFar) {
  if (soFar.download == DownloadResult::kStopped) return {ending(StepKind::kStop, Outcome::Stopped)};
  if (soFar.download == DownloadResult::kCdnRefused && !soFar.failedOver) {
    if (const auto other = failoverAddress(facts.candidates, soFar.inUse)) {
      return {step(StepKind::kFailover, *other), step(StepKind::kDownload, *other)};
    }
  }
  std::vector<Step> steps = {step(StepKind::kRecordDuration)};
  if (soFar.download == DownloadResult::kComplete) {
    Step verify = step(StepKind::kVerify, facts.setupFile);
    verify.withMd5 = !facts.fromSkin;
    steps.push_back(verify);
    return steps;
  }
  steps.push_back(step(StepKind::kReportDownloadError, "error" + std::to_string(toInt(soFar.download))));
  if (auto fail = downloadFailure(soFar.download)) {
    steps.push_back(std::move(*fail));
  } else {
    steps.push_back(ending(StepKind::kUnknownResult, Outcome::UnknownResult));
  }
  return steps;
}

std::vector<Step> afterVerification(const RoadSoFar& soFar) {
  const Verification& checks = soFar.checks;
  if (checks.stopped) return {ending(StepKind::kStop, Outcome::Stopped)};
  std::vector<Step> steps;
  if (checks.md5Failed || checks.signatureFailed) steps.push_back(step(StepKind::kReportException));
  // A failed MD5 check alone is only reported: with a valid signature the
  // install goes on.
  if (checks.signatureFailed) {
    steps.push_back(failure("-5", MessageKind::kMd5Fail, Outcome::SignatureFailed));
    return steps;
  }
  steps.push_back(step(StepKind::kStartInstall));
  steps.push_back(step(StepKind::kRunSetup));
  return steps;
}

std::vector<Step> afterSetup(const RoadFacts& facts, const RoadSoFar& soFar) {
  switch (soFar.setup) {
    case SetupEnd::kStopped:
      return {ending(StepKind::kStop, Outcome::Stopped)};
    case SetupEnd::kTimedOut:
      return {ending(StepKind::kSetupFailure, Outcome::SetupTimedOut)};
    case SetupEnd::kFailed:
      return {ending(StepKind::kSetupFailure, Outcome::SetupFailed)};
    case SetupEnd::kFinished:
      break;
  }
  std::vector<Step> steps;
  if (!facts.productPageUrl.empty()) steps.push_back(step(StepKind::kOpenPage, facts.productPageUrl));
  steps.push_back(ending(StepKind::kFinish, Outcome::Installed));
  return steps;
}

}  // namespace

bool Step::endsRun() const {
  switch (kind) {
    case StepKind::kFail:
    case StepKind::kUnknownResult:
    case StepKind::kSetupFailure:
    case StepKind::kFinish:
    case StepKind::kStop:
      return true;
    default:
      return false;
  }
}

std::string Step::describe() const {
  switch (kind) {
    case StepKind::kChooseSource:
      return "choose the source";
    case StepKind::kDeleteFile:
      return "delete " + target;
    case StepKind::kClearForSkin:
      return "download afresh (configuration from the skin)";
    case StepKind::kDownload:
      return "download " + target;
    case StepKind::kFailover:
      return "fail over to " + target;
    case StepKind::kRecordDuration:
      return "record the download time";
    case StepKind::kReportDownloadError:
      return "report " + target;
    case StepKind::kFail:
      return "fail " + failedLabel + " with message " + std::to_string(toInt(message)) +
             (countCdnFailure ? ", counting a CDN failure" : "");
    case StepKind::kUnknownResult:
      return "end on an unknown download result";
    case StepKind::kVerify:
      return withMd5 ? "check MD5 and signature" : "check the signature";
    case StepKind::kReportException:
      return "send the exception report";
    case StepKind::kStartInstall:
      return "begin the install";
    case StepKind::kRunSetup:
      return "run the setup";
    case StepKind::kSetupFailure:
      return "fail the setup with message " + std::to_string(toInt(MessageKind::kInstallRunTimeOut));
    case StepKind::kOpenPage:
      return "open the product page";
    case StepKind::kFinish:
      return "finish";
    case StepKind::kStop:
      return "stop";
  }
  return {};
}

std::vector<Step> reuseSteps(const RoadFacts& facts, const FoundOnDisk& found) {
  std::vector<Step> steps;
  bool setupExists = found.setupExists;
  bool taskInfoExists = found.taskInfoExists;
  const std::string* marker = found.markerLine ? &*found.markerLine : nullptr;
  // A download is kept only when an earlier run completed it and its MD5
  // check stored this version and an accepted digest; a partial one (no
  // marker yet) starts again from zero.
  if (!reuseEarlierDownload(marker, facts.version, facts.md5, facts.md5Extra)) {
    if (setupExists) steps.push_back(step(StepKind::kDeleteFile, facts.setupFile));
    if (taskInfoExists) steps.push_back(step(StepKind::kDeleteFile, facts.taskInfoFile));
    setupExists = taskInfoExists = false;
  }
  if (found.markerLine) steps.push_back(step(StepKind::kDeleteFile, facts.markerFile));
  if (!setupExists && taskInfoExists) steps.push_back(step(StepKind::kDeleteFile, facts.taskInfoFile));
  return steps;
}

std::optional<Step> downloadFailure(DownloadResult result) {
  switch (result) {
    case DownloadResult::kIncomplete:
      return failure("-1", MessageKind::kUrlFail, Outcome::DownloadFailed);
    case DownloadResult::kNoConnection:
      return failure("-2", MessageKind::kInternetFail, Outcome::DownloadFailed);
    case DownloadResult::kNoProgress:
      return failure("-3", MessageKind::kInternetTimeout, Outcome::DownloadFailed);
    case DownloadResult::kCdnRefused:
      return failure("-4", MessageKind::kInternetTimeout, Outcome::DownloadFailed, /*countCdnFailure=*/true);
    case DownloadResult::kNoSpace:
      // Waiting or another address cannot help: the user must make room.
      return failure("-6", MessageKind::kNoEnoughSpace, Outcome::DownloadFailed);
    case DownloadResult::kComplete:
    case DownloadResult::kStopped:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> failoverAddress(const std::vector<std::string>& candidates, const std::string& inUse) {
  for (const std::string& other : candidates) {
    if (other != inUse) return other;
  }
  return std::nullopt;
}

std::vector<Step> nextSteps(const RoadFacts& facts, const RoadSoFar& soFar) {
  if (soFar.stopped) return {ending(StepKind::kStop, Outcome::Stopped)};
  switch (soFar.stage) {
    case RoadSoFar::Stage::kStarted:
      return {step(StepKind::kChooseSource)};
    case RoadSoFar::Stage::kSourceChosen:
      return afterSourceChosen(facts, soFar);
    case RoadSoFar::Stage::kDownloaded:
      return afterDownload(facts, soFar);
    case RoadSoFar::Stage::kVerified:
      return afterVerification(soFar);
    case RoadSoFar::Stage::kSetupEnded:
      return afterSetup(facts, soFar);
  }
  return {ending(StepKind::kStop, Outcome::Stopped)};
}

}  // namespace road
