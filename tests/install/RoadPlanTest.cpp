// The install road's rules without a server, a file or a window: from what a
// run knows and the results reported back, the planner must name the steps
// of the road in order: reuse of an earlier download, the skin's fresh
// download, the one CDN failover, every download failure with its event
// label and message kind, the checks of the file, the setup's ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/RoadPlan.h"

namespace {

using road::FoundOnDisk;
using road::Outcome;
using road::RoadFacts;
using road::RoadSoFar;
using road::SetupEnd;
using Stage = road::RoadSoFar::Stage;

// A run with two candidate addresses, so a failover has somewhere to go, and two accepted digests.
// The task-info and marker paths are the setup path plus ".xml" and ".db", which the expected
// delete lines below repeat.
RoadFacts facts() {
  RoadFacts f;
  f.candidates = {"http://dl.example/x_y.exe", "http://www.example/x_y.exe"};
  f.version = "1.0.0.0";
  f.md5 = "0123456789abcdef0123456789abcdef";
  f.md5Extra = "fedcba9876543210fedcba9876543210";
  f.setupFile = "/t/x/x_y1.0.0.0.exe";
  f.taskInfoFile = "/t/x/x_y1.0.0.0.exe.xml";
  f.markerFile = "/t/x/x_y1.0.0.0.exe.db";
  return f;
}

// Turns steps into their descriptions so a whole plan can be compared in order. The outcome is
// checked separately where it matters.
std::vector<std::string> lines(const std::vector<road::Step>& steps) {
  std::vector<std::string> out;
  out.reserve(steps.size());
  for (const road::Step& s : steps) out.push_back(s.describe());
  return out;
}

// A stop outranks the stage: whatever the road would do next, the plan shrinks to a single step
// that ends the run.
TEST(RoadPlan, ARunBeginsWithTheSourceAndAStopEndsItAtAnyStage) {
  EXPECT_EQ(lines(road::nextSteps(facts(), {})), std::vector<std::string>{"choose the source"});
  for (Stage stage : {Stage::kStarted, Stage::kSourceChosen, Stage::kDownloaded, Stage::kVerified}) {
    RoadSoFar soFar;
    soFar.stage = stage;
    soFar.stopped = true;
    const auto steps = road::nextSteps(facts(), soFar);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].kind, road::StepKind::kStop);
    EXPECT_TRUE(steps[0].endsRun());
    EXPECT_EQ(steps[0].outcome, Outcome::Stopped);
  }
}

TEST(RoadPlan, AnEarlierDownloadStaysOnlyWhenItsMarkerNamesThisVersionAndAnAcceptedDigest) {
  const std::string setup = "delete /t/x/x_y1.0.0.0.exe";
  const std::string info = "delete /t/x/x_y1.0.0.0.exe.xml";
  const std::string marker = "delete /t/x/x_y1.0.0.0.exe.db";
  const struct {
    const char* what;
    std::optional<std::string> markerLine;
    bool setupExists, taskInfoExists;
    std::vector<std::string> steps;
  } cases[] = {
      {"a partial download (no marker) goes", std::nullopt, true, true, {setup, info}},
      {"nothing there, nothing to delete", std::nullopt, false, false, {}},
      {"a task-info file alone goes", std::nullopt, false, true, {info}},
      {"a completed download stays; its marker goes",
       "1.0.0.0###0123456789ABCDEF0123456789ABCDEF",
       true,
       true,
       {marker}},
      {"the second digest is accepted too", "1.0.0.0###fedcba9876543210fedcba9876543210", true, false, {marker}},
      {"another version goes", "0.9.0.0###0123456789abcdef0123456789abcdef", true, true, {setup, info, marker}},
      {"another digest goes", "1.0.0.0###00000000000000000000000000000000", true, true, {setup, info, marker}},
      {"a marker without its separator goes", "1.0.0.0", true, true, {setup, info, marker}},
      {"an accepted marker without the setup file: the task-info file goes",
       "1.0.0.0###0123456789abcdef0123456789abcdef",
       false,
       true,
       {marker, info}},
  };
  // The order is part of the expectation: a rejected marker is deleted after the files it
  // described, an accepted one before any leftover task-info file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FoundOnDisk found;
    found.markerLine = c.markerLine;
    found.setupExists = c.setupExists;
    found.taskInfoExists = c.taskInfoExists;
    EXPECT_EQ(lines(road::reuseSteps(facts(), found)), c.steps);
  }
  // The expected digest in capitals never matches the lower-cased marker.
  RoadFacts upper = facts();
  upper.md5 = "0123456789ABCDEF0123456789ABCDEF";
  // Without the second digest only the capital one remains, so the marker has nothing else to
  // match.
  upper.md5Extra.clear();
  FoundOnDisk found;
  found.markerLine = "1.0.0.0###0123456789abcdef0123456789abcdef";
  found.setupExists = true;
  // The setup file goes as if the digest were wrong. No task-info file was found, so no step is
  // planned for it.
  EXPECT_EQ(lines(road::reuseSteps(upper, found)), (std::vector<std::string>{setup, marker}));
}

// A setup file without a marker is a partial download, so its deletion comes before the download
// from the address in use.
TEST(RoadPlan, OnceTheSourceIsChosenTheReuseStepsThenTheDownloadFollow) {
  RoadSoFar soFar;
  soFar.stage = Stage::kSourceChosen;
  soFar.inUse = "http://www.example/x_y.exe";
  soFar.found.setupExists = true;
  EXPECT_EQ(lines(road::nextSteps(facts(), soFar)),
            (std::vector<std::string>{"delete /t/x/x_y1.0.0.0.exe", "download http://www.example/x_y.exe"}));

  // A configuration from the skin always downloads afresh.
  RoadFacts skin = facts();
  skin.fromSkin = true;
  // Nothing is recorded on disk now, yet both deletions are still expected: for the skin they do
  // not depend on what was found.
  soFar.found = {};
  EXPECT_EQ(lines(road::nextSteps(skin, soFar)),
            (std::vector<std::string>{"download afresh (configuration from the skin)", "delete /t/x/x_y1.0.0.0.exe",
                                      "delete /t/x/x_y1.0.0.0.exe.xml", "download http://www.example/x_y.exe"}));
}

// An empty address has two meanings, and sourceLackedSpace tells them apart. The full disk ends
// the run here with the same three steps as a download that returns kNoSpace.
TEST(RoadPlan, NoSourceForLackOfSpaceIsAFullDiskNotAServerFailure) {
  RoadSoFar soFar;
  soFar.stage = Stage::kSourceChosen;
  // No address chosen because the servers failed: the designed empty
  // download, which fails as the servers did.
  EXPECT_EQ(lines(road::nextSteps(facts(), soFar)), (std::vector<std::string>{"download "}));
  // No address chosen because the file did not fit the download folder.
  soFar.sourceLackedSpace = true;
  const auto steps = road::nextSteps(facts(), soFar);
  EXPECT_EQ(lines(steps),
            (std::vector<std::string>{"record the download time", "report error-6", "fail -6 with message 11"}));
  EXPECT_EQ(steps.back().outcome, Outcome::DownloadFailed);
  // A chosen address goes on to the download whatever a test found.
  soFar.inUse = "http://www.example/x_y.exe";
  // sourceLackedSpace is still set, which shows that a chosen address takes priority over it.
  EXPECT_EQ(lines(road::nextSteps(facts(), soFar)).back(), "download http://www.example/x_y.exe");
}

// The event label carries the result's own number, while the message is mapped separately: -3 and
// -4 share message 10. A value outside the known results, here -9, is still reported but ends as
// UnknownResult without a message. A stop records no time and reports nothing.
TEST(RoadPlan, EveryDownloadResultGetsItsFailureLabelAndMessage) {
  const struct {
    DownloadResult result;
    bool failedOver;
    std::vector<std::string> steps;
    Outcome outcome;
  } cases[] = {
      {DownloadResult::kIncomplete,
       false,
       {"record the download time", "report error-1", "fail -1 with message 8"},
       Outcome::DownloadFailed},
      {DownloadResult::kNoConnection,
       false,
       {"record the download time", "report error-2", "fail -2 with message 9"},
       Outcome::DownloadFailed},
      {DownloadResult::kNoProgress,
       false,
       {"record the download time", "report error-3", "fail -3 with message 10"},
       Outcome::DownloadFailed},
      {DownloadResult::kCdnRefused,
       true,
       {"record the download time", "report error-4", "fail -4 with message 10, counting a CDN failure"},
       Outcome::DownloadFailed},
      {DownloadResult::kNoSpace,
       false,
       {"record the download time", "report error-6", "fail -6 with message 11"},
       Outcome::DownloadFailed},
      {static_cast<DownloadResult>(-9),
       false,
       {"record the download time", "report error-9", "end on an unknown download result"},
       Outcome::UnknownResult},
      {DownloadResult::kStopped, false, {"stop"}, Outcome::Stopped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toInt(c.result));
    RoadSoFar soFar;
    soFar.stage = Stage::kDownloaded;
    soFar.inUse = "http://dl.example/x_y.exe";
    soFar.download = c.result;
    soFar.failedOver = c.failedOver;
    const auto steps = road::nextSteps(facts(), soFar);
    EXPECT_EQ(lines(steps), c.steps);
    ASSERT_FALSE(steps.empty());
    // The last step must end the run, and its outcome is the one the run takes.
    EXPECT_TRUE(steps.back().endsRun());
    EXPECT_EQ(steps.back().outcome, c.outcome);
  }
}

// The first refusal yields a switch and a new download, with no time recorded and no event
// reported, since the run is not over. The target is the first candidate that differs from the
// address in use, so the search can also lead back to the front of the list.
TEST(RoadPlan, ACdnRefusalFailsOverOnceToTheFirstOtherAddress) {
  RoadSoFar soFar;
  soFar.stage = Stage::kDownloaded;
  soFar.download = DownloadResult::kCdnRefused;
  soFar.inUse = "http://dl.example/x_y.exe";
  EXPECT_EQ(lines(road::nextSteps(facts(), soFar)), (std::vector<std::string>{"fail over to http://www.example/x_y.exe",
                                                                              "download http://www.example/x_y.exe"}));
  // The first candidate that is not in use, whatever its position.
  soFar.inUse = "http://www.example/x_y.exe";
  EXPECT_EQ(lines(road::nextSteps(facts(), soFar))[0], "fail over to http://dl.example/x_y.exe");
  // One address only, the one in use: no second attempt.
  RoadFacts single = facts();
  single.candidates = {"http://dl.example/x_y.exe"};
  soFar.inUse = "http://dl.example/x_y.exe";
  // failedOver is still false here; the lack of another address alone leads to the same failure as
  // a second refusal.
  EXPECT_EQ(lines(road::nextSteps(single, soFar)).back(), "fail -4 with message 10, counting a CDN failure");
}

// A wrong MD5 is reported but the install goes on, while a bad signature ends the run with -5.
// With both failed there is one report, not two.
TEST(RoadPlan, ACompleteDownloadIsCheckedAndOnlyABadSignatureStopsTheRoad) {
  RoadSoFar soFar;
  soFar.stage = Stage::kDownloaded;
  soFar.download = DownloadResult::kComplete;
  EXPECT_EQ(lines(road::nextSteps(facts(), soFar)),
            (std::vector<std::string>{"record the download time", "check MD5 and signature"}));
  RoadFacts skin = facts();
  skin.fromSkin = true;
  // With a configuration from the skin the MD5 is left out and only the signature is checked.
  EXPECT_EQ(lines(road::nextSteps(skin, soFar)).back(), "check the signature");

  const struct {
    bool md5Failed, signatureFailed;
    std::vector<std::string> steps;
  } cases[] = {
      {false, false, {"begin the install", "run the setup"}},
      {true, false, {"send the exception report", "begin the install", "run the setup"}},
      {false, true, {"send the exception report", "fail -5 with message 7"}},
      {true, true, {"send the exception report", "fail -5 with message 7"}},
  };
  // Each case starts from a new state at kVerified, so just the two check results decide the plan.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.md5Failed) + std::to_string(c.signatureFailed));
    RoadSoFar checked;
    checked.stage = Stage::kVerified;
    checked.checks.md5Failed = c.md5Failed;
    checked.checks.signatureFailed = c.signatureFailed;
    const auto steps = road::nextSteps(facts(), checked);
    EXPECT_EQ(lines(steps), c.steps);
    if (c.signatureFailed) {
      EXPECT_EQ(steps.back().outcome, Outcome::SignatureFailed);
    }
  }
  RoadSoFar cut;
  cut.stage = Stage::kVerified;
  // A stop during the checks ends the run as a stop: neither a report nor the install follows.
  cut.checks.stopped = true;
  EXPECT_EQ(lines(road::nextSteps(facts(), cut)), std::vector<std::string>{"stop"});
}

// The product page opens only after a finished setup and only when an address is set; the
// timed-out case has an address and still opens nothing. A timeout and a failure show the same
// message 6 and differ in the outcome alone.
TEST(RoadPlan, TheSetupsEndDecidesTheFinish) {
  const struct {
    SetupEnd end;
    Outcome outcome;
    std::string page;
    std::vector<std::string> steps;
  } cases[] = {
      {SetupEnd::kFinished, Outcome::Installed, "http://www.example/ja", {"open the product page", "finish"}},
      {SetupEnd::kFinished, Outcome::Installed, "", {"finish"}},
      {SetupEnd::kTimedOut, Outcome::SetupTimedOut, "http://www.example/ja", {"fail the setup with message 6"}},
      {SetupEnd::kFailed, Outcome::SetupFailed, "", {"fail the setup with message 6"}},
      {SetupEnd::kStopped, Outcome::Stopped, "", {"stop"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    RoadFacts f = facts();
    f.productPageUrl = c.page;
    RoadSoFar soFar;
    soFar.stage = Stage::kSetupEnded;
    soFar.setup = c.end;
    const auto steps = road::nextSteps(f, soFar);
    EXPECT_EQ(lines(steps), c.steps);
    EXPECT_EQ(steps.back().outcome, c.outcome);
    // Only the last step may end the run, otherwise the steps after it would never be reached. For
    // a finished setup with a page, this covers "open the product page" before "finish".
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_FALSE(steps[i].endsRun());
  }
}

}  // namespace
