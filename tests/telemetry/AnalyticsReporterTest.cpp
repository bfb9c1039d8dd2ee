// The reporter with the real client library against a fake maker service
// and collector on 127.0.0.1: context and dimensions, queued and immediate
// paths, the 200 ms queue lock, shutdown. The library has its own copy of
// the platform layer, so its settings come from the environment.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "FakeServices.h"
#include "HostileServer.h"
#include "TestSupport.h"
#include "events/EventCatalogue.h"
#include "telemetry/AnalyticsReporter.h"

namespace {

using namespace std::chrono_literals;
using qmtest::FakeReply;
using qmtest::FakeServices;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Member order matters here. The folders and the fake service come first because the environment
// overrides take their paths and addresses from them, and on destruction the overrides are undone
// before the service goes away.
class Reporter : public ::testing::Test {
 protected:
  static constexpr const char* kListPath = "/downloads/service/softwarelog.txt";

  Reporter() {
    // A GIF body is what makes a hit count as delivered; tests replace this reply to provoke
    // failures.
    fake_.setBody("/collect", FakeServices::kGifBody);
    fake_.setBody("/svc/QueryUser", "u-7");
  }

  // Called by each test once its own overrides are in place, since the reporter's sender contacts
  // the service without waiting for a first event.
  std::unique_ptr<AnalyticsReporter> makeReporter() {
    return std::make_unique<AnalyticsReporter>(AnalyticsReporter::ClientPtr(CreateExportObj(), &DestroyExportObj),
                                               facts_);
  }
  // The hits received, as decoded form fields, in arrival order.
  std::vector<Fields> hits() const {
    std::vector<Fields> all;
    for (const auto& r : fake_.requestsTo("/collect")) all.push_back(qmtest::formFields(r.body));
    return all;
  }
  std::vector<std::string> actions() const {
    std::vector<std::string> names;
    // "ea" is the form field that carries the event's action.
    for (const auto& h : hits()) names.push_back(qmtest::fieldValue(h, "ea"));
    return names;
  }

  // These four values come back in the hits as cd1, cd7, cd6 and cd5, in that order.
  ReporterFacts facts_{"2.5.0.12", "Debian GNU/Linux 12 (bookworm) 64bit", "English", "United States"};
  qmtest::IsolatedUserFolders folders_;
  FakeServices fake_;
  qmtest::ScopedEnv registry_{"QM_REGISTRY_DIR", folders_.registryFolder()};
  qmtest::ScopedEnv list_{"QM_SERVICE_LIST_URL", fake_.base() + kListPath};
  qmtest::ScopedEnv fallback_{"QM_SERVICE_FALLBACK_URL", fake_.base() + "/svc"};
  qmtest::ScopedEnv location_{"QM_LOCATION_URL", fake_.base() + "/csv"};
  qmtest::ScopedEnv collect_{"QM_COLLECT_URL", fake_.base() + "/collect"};
  // Kept short so that a stalled reply costs a test little time; tests that need a longer stall
  // override it.
  qmtest::ScopedEnv requestLimit_{"QM_TEST_WEBLOG_REQUEST_TIMEOUT_MS", "300"};
  qmtest::ScopedEnv hitLimit_{"QM_TEST_ANALYTICS_HIT_TIMEOUT_MS", "3000"};
  // Removes the variable for the test, because a value set on the developer's machine could stop
  // the hits the tests count.
  qmtest::ScopedEnv noTrack_{"DO_NOT_TRACK", std::nullopt};
  qmtest::ScopedSetting property_{"analytics_property_id", "UA-12345-6"};
};

TEST(ReporterDimensions, SevenDimensionsInOrderEachEncoded) {
  AnalyticsReporter reporter(AnalyticsReporter::ClientPtr(nullptr, &DestroyExportObj),
                             ReporterFacts{"2.5.0.12", "Windows 10 64bit", "Chinese", "People's Republic of China"});
  // Before any context is set the site is 0, which gives "SEO" and the tag "0", and cd4 is sent
  // empty rather than left out. Spaces become plus signs and the apostrophe becomes %27.
  EXPECT_EQ(reporter.BuildCustomDimensions(),
            "&cd1=2.5.0.12&cd2=SEO&cd3=0&cd4=&cd5=People%27s+Republic+of+China&cd6=Chinese&cd7=Windows+10+64bit");
  struct Case {
    int siteId;
    const char* address;
    const char* cd2;
    const char* cd3;
  };
  for (const auto& [siteId, address, cd2, cd3] :
       {Case{106, "https://dl.example/Setup_BING_.exe", "PPC", "Bing"}, Case{123, "", "SEO", "Brevio"},
        Case{126, "https://x.example/a_norrikbing.exe", "PPC", "Vezirivor-bing"}, Case{999, "", "SEO", "999"}}) {
    // The same reporter is used for every case, so each call must replace the whole previous
    // context.
    reporter.SetContext(siteId, "Brevio Video & Photo", address);
    const std::string text = reporter.BuildCustomDimensions();
    // The closing "&" in the searched text proves that the product name ends there, with its own
    // "&" encoded as %26.
    EXPECT_NE(text.find(std::string("&cd2=") + cd2 + "&cd3=" + cd3 + "&cd4=Brevio+Video+%26+Photo&"), std::string::npos)
        << text;
  }
  // No client: immediate sends fail, queued ones are accepted.
  EXPECT_EQ(reporter.SendEvent("CrashRate", "Close", "", true), -1);
  EXPECT_EQ(reporter.SendEvent("CrashRate", "Start", ""), 0);
}

TEST_F(Reporter, QueuedEventGoesOutWithTheContextCurrentWhenSent) {
  // The identification waits on the service list until released, so the
  // event below is surely queued before the context is set.
  FakeReply stall;
  stall.kind = FakeReply::Kind::Stall;
  fake_.setReply(kListPath, stall);
  // Replaces the fixture's 300 ms, so that the stalled request is still open when it is released
  // below.
  qmtest::ScopedEnv slowList("QM_TEST_WEBLOG_REQUEST_TIMEOUT_MS", "10000");
  auto reporter = makeReporter();
  // For a queued event 0 means accepted, not delivered.
  ASSERT_EQ(reporter->SendEvent(events::kCrashRateStart.category, events::kCrashRateStart.action, ""), 0);
  reporter->SetContext(123, "Brevio Editor & More", "https://dl.quillmarsh.example/setup.exe");
  // Once the list request has arrived, the sender is known to be held in it. Releasing earlier
  // could miss the request.
  ASSERT_TRUE(fake_.waitForCount(kListPath, 1));
  fake_.releaseStalls();
  ASSERT_TRUE(reporter->waitUntilIdle(10s));

  // The sender queues its own launch event only after the identification, so the event queued
  // during the stall goes out first.
  EXPECT_EQ(actions(), (std::vector<std::string>{"Start", "launchDownloader001"}));
  const Fields start = hits().at(0);
  std::vector<std::string> keys;
  for (const auto& [k, v] : start) keys.push_back(k);
  // Compares the order of the fields as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"v", "tid", "cid", "t", "ec", "ea", "el", "an", "av", "cd1", "cd2", "cd3",
                                            "cd4", "cd5", "cd6", "cd7"}));
  // cd3 and cd4 come from the context set after the event was queued, which shows that the
  // dimensions are built at sending time.
  const Fields expected = {
      {"tid", "UA-12345-6"},    {"ec", "CrashRate"}, {"el", ""},
      {"an", "Downloader"},     {"av", "2.5.0.12"},  {"cd1", "2.5.0.12"},
      {"cd2", "SEO"},           {"cd3", "Brevio"},   {"cd4", "Brevio Editor & More"},
      {"cd5", "United States"}, {"cd6", "English"},  {"cd7", "Debian GNU/Linux 12 (bookworm) 64bit"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(qmtest::fieldValue(start, key), value) << key;
  EXPECT_EQ(fake_.requestsTo("/svc/QueryUser").size(), 0u);  // no identity stored yet: a local one
}

TEST_F(Reporter, ImmediateSendReturnsTheHitResult) {
  auto reporter = makeReporter();
  // Lets the sender deliver its own launch event first, so that the changed replies below meet
  // only the immediate sends.
  ASSERT_TRUE(reporter->waitUntilIdle(10s));
  EXPECT_EQ(reporter->SendEvent("Download", "7.ProgramLaunch", "", true), 0);
  fake_.setBody("/collect", "<html>not an image</html>");
  // The results tell the failures apart: -3 for a reply that is not an image, -1 for a server
  // error and -2 for an empty category.
  EXPECT_EQ(reporter->SendEvent("Download", "9.StartWindow", "0", true), -3);
  fake_.setBody("/collect", "", 503);
  EXPECT_EQ(reporter->SendEvent("Download", "9.StartWindow", "0", true), -1);
  EXPECT_EQ(reporter->SendEvent("", "x", "", true), -2);
}

TEST_F(Reporter, EventIsDroppedWhileAnotherThreadHoldsTheQueueLock) {
  auto reporter = makeReporter();
  ASSERT_TRUE(reporter->waitUntilIdle(10s));
  std::atomic<bool> locked{false};
  std::atomic<bool> sent{false};
  std::thread holder([&] {
    const std::lock_guard<QueueLock> guard(reporter->queueLockForTest());
    locked = true;
    // Holds the lock until the send has returned, but for about five seconds at most, so a failed
    // test cannot hang.
    for (int i = 0; i < 1000 && !sent; ++i) std::this_thread::sleep_for(5ms);
  });
  // The send must not begin before the other thread owns the lock, or the event would simply be
  // queued.
  for (int i = 0; i < 1000 && !locked; ++i) std::this_thread::sleep_for(1ms);
  const auto start = std::chrono::steady_clock::now();
  // The event is dropped, yet the caller still gets 0; the loss shows only in the list of actions
  // at the end.
  EXPECT_EQ(reporter->SendEvent("Lost", "WhileLocked", ""), 0);
  // Proves that the send waited for the lock for its full limit and did not give up at once.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
  sent = true;
  holder.join();
  EXPECT_EQ(reporter->SendEvent("Kept", "AfterRelease", ""), 0);
  ASSERT_TRUE(reporter->waitUntilIdle(10s));
  EXPECT_EQ(actions(), (std::vector<std::string>{"launchDownloader001", "AfterRelease"}));
}

TEST_F(Reporter, ShutdownDiscardsQueuedEventsWhileCloseArrives) {
  // The sender is held in its identification, so queued events wait.
  FakeReply stall;
  stall.kind = FakeReply::Kind::Stall;
  fake_.setReply(kListPath, stall);
  auto reporter = makeReporter();
  for (const char* action : {"q1", "q2", "q3"}) reporter->SendEvent("Queued", action, "");
  EXPECT_EQ(reporter->SendEvent(events::kCrashRateClose.category, events::kCrashRateClose.action, "", true), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(reporter->Shutdown());  // the sender is still identifying
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(reporter->SendEvent("Queued", "late", ""), 0);  // dropped
  fake_.releaseStalls();
  reporter.reset();
  EXPECT_EQ(actions(), (std::vector<std::string>{"Close"}));
}

TEST_F(Reporter, ShutdownSaysWhenTheSenderOutlastsItsWait) {
  // Discovery alone takes three attempts of two seconds; Shutdown waits
  // half a second.
  FakeReply stall;
  stall.kind = FakeReply::Kind::Stall;
  fake_.setReply(kListPath, stall);
  qmtest::ScopedEnv slowList("QM_TEST_WEBLOG_REQUEST_TIMEOUT_MS", "2000");
  auto reporter = makeReporter();
  ASSERT_TRUE(fake_.waitForCount(kListPath, 1));  // the sender is inside its identification
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(reporter->Shutdown());
  EXPECT_FALSE(reporter->Shutdown());  // asked again while still busy
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  fake_.releaseStalls();
  reporter.reset();  // joins the sender
}

// A collector that never answers: the sender hangs in a queued hit, yet an
// immediate event goes out at once beside it; its caller waits 1 s at most,
// and while it is unanswered later immediate events do not wait at all.
// Shutdown then gives up after half a second, so the end of a run against
// such a collector costs well under two seconds instead of a hit limit per
// queued event.
TEST_F(Reporter, ImmediateEventsNeverWaitLongForACollectorThatDoesNotAnswer) {
  auto reporter = makeReporter();
  ASSERT_TRUE(reporter->waitUntilIdle(10s));
  qmtest::HostileServer silent({qmtest::HostileServer::Mode::Silent});
  qmtest::ScopedEnv collector("QM_COLLECT_URL", silent.base() + "/collect");
  for (int i = 0; i < 29; ++i) reporter->SendEvent("Queued", "q" + std::to_string(i), "");
  for (int i = 0; i < 200 && silent.requests() == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(silent.requests(), 1);  // the sender is inside its first hit

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(reporter->SendEvent(events::kCrashRateClose.category, events::kCrashRateClose.action, "", true), -1);
  const auto firstWait = std::chrono::steady_clock::now() - start;
  EXPECT_GE(firstWait, 900ms);
  EXPECT_LT(firstWait, 1500ms);
  EXPECT_EQ(silent.requests(), 2);  // it went out beside the hanging hit
  const auto second = std::chrono::steady_clock::now();
  EXPECT_EQ(reporter->SendEvent("Download", "9.StartWindow", "0", true), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - second, 300ms);
  EXPECT_FALSE(reporter->Shutdown());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
  reporter.reset();                 // joins the hits, each within the hit limit
  EXPECT_EQ(silent.requests(), 3);  // the queue stopped at its first event
}

TEST_F(Reporter, ManyThreadsQueuedAndImmediate) {
  auto reporter = makeReporter();
  constexpr int kThreads = 4;
  constexpr int kEach = 6;
  std::atomic<int> immediateFailures{0};
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const bool immediate = i % 2 == 0;
        reporter->SetContext(100 + t, "P" + std::to_string(t), "");
        if (reporter->SendEvent("T" + std::to_string(t), "e" + std::to_string(i), "", immediate) != 0 && immediate)
          ++immediateFailures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(reporter->waitUntilIdle(20s));
  EXPECT_EQ(immediateFailures.load(), 0);
  EXPECT_EQ(hits().size(), std::size_t(kThreads * kEach + 1));
}

}  // namespace
