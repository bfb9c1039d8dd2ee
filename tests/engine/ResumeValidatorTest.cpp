// The validator of a download kept between runs (qm-fetch keeps one): only
// a strong ETag kept from the first run is sent as If-Range, and only on a
// resume. A server whose ETag is weak (Apache's, for a file changed within
// the last minute) answers If-Range with the whole body; it once got one
// connection instead of ten, and the next run (its ETag strong by then)
// fetched the unchanged file afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <stop_token>
#include <thread>

#include "FaultServer.h"
#include "RecordingSink.h"
#include "TestContent.h"
#include "TestSupport.h"
#include "engine/CDownLoadImpl.h"
#include "engine/DownloadTask.h"
#include "engine/TaskInfoFile.h"
#include "log/Log.h"
#include "platform/BootId.h"

namespace {

using namespace std::chrono_literals;
using qmtest::FaultConnection;
using qmtest::FaultRequest;
using qmtest::FaultServer;
using qmtest::ServeOptions;

constexpr const char* kTag = "\"5f-abc\"";

// An Apache-like server: the same file throughout, its ETag weak while
// `weak` holds; If-Range with anything but its strong tag is answered
// with the whole body.
struct ApacheLike {
  std::string content = qmtest::patternContent(12 * 1048576 + 3, 51);
  std::atomic<bool> weak{true};
  std::atomic<bool> slow{true};
  FaultServer server;
  ApacheLike() {
    server.on("/f", [this](const FaultRequest& req, FaultConnection& conn) {
      ServeOptions o;
      o.extraHeaders =
          std::string("ETag: ") + (weak ? "W/" : "") + kTag + "\r\nLast-Modified: Wed, 30 Dec 2026 10:00:00 GMT\r\n";
      FaultRequest answered = req;
      if (req.method == "GET" && !req.ifRange.empty() && (weak || req.ifRange != kTag)) answered.rangeFrom = -1;
      if (slow && req.method == "GET") {
        o.stallAfter = 100000;
        o.stallMs = 20000;
      }
      FaultServer::serve(content, answered, conn, o);
    });
  }
};

std::vector<FaultRequest> getsAfter(const FaultServer& server, std::size_t skip) {
  std::vector<FaultRequest> gets;
  const auto all = server.requests("/f");
  for (std::size_t i = skip; i < all.size(); ++i) {
    if (all[i].method == "GET") gets.push_back(all[i]);
  }
  return gets;
}

TEST(ResumeValidator, AWeakEtagServerGetsTenConnectionsAndTheNextRunResumes) {
  qmtest::TempDir dir;
  const std::string setup = dir.file("setup.exe");
  const std::string validator = setup + ".validator";
  ApacheLike apache;
  auto impl = [&] {
    CDownLoadImpl d;
    d.setValidatorFile(validator);
    return d;
  };

  // First run, stopped half-way: ten ranged requests, no If-Range.
  {
    qmtest::RecordingSink sink;
    std::stop_source stop;
    auto run = std::async(std::launch::async, [&] {
      return impl().SuperDownloadFile(apache.server.url("/f"), setup, sink, nullptr, stop.get_token());
    });
    for (int i = 0; i < 200 && getsAfter(apache.server, 0).size() < 10; ++i) std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(300ms);
    stop.request_stop();
    ASSERT_EQ(run.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(run.get(), DownloadResult::kStopped);
    apache.server.releaseStalls();
    const auto gets = getsAfter(apache.server, 0);
    std::set<std::int64_t> ranges;
    for (const auto& g : gets) {
      EXPECT_EQ(g.ifRange, "");
      ranges.insert(g.rangeFrom);
    }
    EXPECT_GE(ranges.size(), 10u);
  }
  taskinfo::Document doc;
  ASSERT_TRUE(taskinfo::parse(qmtest::readFile(setup + ".xml"), doc));
  std::vector<std::int64_t> claimed;
  int begun = 0;  // segments with bytes: a fresh start would ask for them from their start
  for (const auto& s : doc.Tasks) {
    if (s.TaskStatus != STATUS_FINISHED) claimed.push_back(s.DownloadedPos);
    begun += s.DownloadedPos > s.StartPos ? 1 : 0;
  }
  std::sort(claimed.begin(), claimed.end());
  ASSERT_GE(begun, 10);

  // Next run: the tag has turned strong, the file is the same; the run
  // resumes where the first stopped (no weak tag was kept, so no If-Range).
  apache.weak = false;
  apache.slow = false;
  const std::size_t firstRun = apache.server.requests("/f").size();
  {
    qmtest::RecordingSink sink;
    EXPECT_EQ(impl().SuperDownloadFile(apache.server.url("/f"), setup, sink), DownloadResult::kComplete);
    EXPECT_TRUE(qmtest::readFile(setup) == apache.content);
    std::vector<std::int64_t> asked;
    for (const auto& g : getsAfter(apache.server, firstRun)) {
      EXPECT_EQ(g.ifRange, "");
      asked.push_back(g.rangeFrom);
    }
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, claimed);
  }
  EXPECT_EQ(qmtest::readFile(validator).substr(0, std::string(kTag).size() + 1), std::string(kTag) + "\n");

  // With the strong tag kept, a resume sends it as If-Range.
  doc = taskinfo::Document{};
  ASSERT_TRUE(taskinfo::parse(qmtest::readFile(setup + ".xml"), doc));
  doc.Tasks.front().DownloadedPos = doc.Tasks.front().StartPos + 1000;
  doc.Tasks.front().TaskStatus = STATUS_ATTEMPTED;
  ASSERT_TRUE(taskinfo::writeAtomically(setup + ".xml", taskinfo::format(doc)));
  const std::size_t secondRun = apache.server.requests("/f").size();
  qmtest::RecordingSink sink;
  EXPECT_EQ(impl().SuperDownloadFile(apache.server.url("/f"), setup, sink), DownloadResult::kComplete);
  const auto gets = getsAfter(apache.server, secondRun);
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0].rangeFrom, 1000);
  EXPECT_EQ(gets[0].ifRange, kTag);
  EXPECT_TRUE(qmtest::readFile(setup) == apache.content);
}

// Bytes written but not synced live in the page cache: they survive any
// end of the process, not a restart of the machine. A run that stops
// unfinished makes its last save durable; a plan saved without a sync in a
// boot that has since ended is not trusted.
TEST(ResumeValidator, APlanSavedWithoutASyncIsNotTrustedAfterARestartOfTheMachine) {
  qmtest::TempDir dir;
  const std::string setup = dir.file("setup.exe");
  const std::string validator = setup + ".validator";
  ApacheLike server;
  server.weak = false;
  auto stoppedRun = [&] {
    server.slow = true;
    qmtest::RecordingSink sink;
    std::stop_source stop;
    CDownLoadImpl d;
    d.setValidatorFile(validator);
    auto run = std::async(std::launch::async, [&] {
      return d.SuperDownloadFile(server.server.url("/f"), setup, sink, nullptr, stop.get_token());
    });
    for (int i = 0; i < 200 && getsAfter(server.server, 0).size() < 10; ++i) std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(300ms);
    stop.request_stop();
    EXPECT_EQ(run.get(), DownloadResult::kStopped);
    server.server.releaseStalls();
    server.slow = false;
  };
  auto resumes = [&] {
    qm::log::LogCapture log;
    qmtest::RecordingSink sink;
    CDownLoadImpl d;
    d.setValidatorFile(validator);
    EXPECT_EQ(d.SuperDownloadFile(server.server.url("/f"), setup, sink), DownloadResult::kComplete);
    EXPECT_TRUE(qmtest::readFile(setup) == server.content);
    return log.contains(" Load tasks from file success!");
  };

  stoppedRun();
  // The stop's save was durable: nothing in the file waits on this boot.
  EXPECT_EQ(qmtest::readFile(validator), std::string(kTag) + "\n\n");
  // A later run of the same boot (a kill after an unsynced save looks the
  // same) resumes.
  qmtest::writeFile(validator, std::string(kTag) + "\n" + platform::bootId() + "\n");
  EXPECT_TRUE(resumes());

  ::unlink(setup.c_str());
  ::unlink((setup + ".xml").c_str());
  stoppedRun();
  // As if the last save had been an unsynced one of a boot that ended.
  qmtest::writeFile(validator, std::string(kTag) + "\nanother-boot\n");
  const std::size_t before = server.server.requests("/f").size();
  EXPECT_FALSE(resumes());
  // A fresh plan: every segment asked for from its start, none where the
  // saved plan claimed it had got to.
  std::set<std::int64_t> asked;
  for (const auto& g : getsAfter(server.server, before)) asked.insert(g.rangeFrom);
  taskinfo::Document plan;
  ASSERT_TRUE(taskinfo::parse(qmtest::readFile(setup + ".xml"), plan));
  std::set<std::int64_t> starts;
  for (const auto& s : plan.Tasks) starts.insert(s.StartPos);
  EXPECT_EQ(asked, starts);
}

}  // namespace
