// A stop request during the download and during the MD5 check: answered at
// once, the task-info file left consistent, and the next run finishing the
// same file byte for byte. qm-fetch does the same on Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <stop_token>
#include <thread>

#include "FaultServer.h"
#include "RecordingSink.h"
#include "TestContent.h"
#include "TestSupport.h"
#include "engine/CDownLoadImpl.h"
#include "engine/DownloadTask.h"
#include "engine/TaskInfoFile.h"
#include "platform/Process.h"

namespace {

using namespace std::chrono_literals;
using qmtest::FaultConnection;
using qmtest::FaultRequest;
using qmtest::FaultServer;
using qmtest::ServeOptions;

// Waits (bounded) until the file exists and has at least `bytes` bytes.
bool waitForSize(const std::string& path, std::uintmax_t bytes) {
  for (int i = 0; i < 400; ++i) {
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored) && std::filesystem::file_size(path, ignored) >= bytes) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// Where each unfinished segment of the saved task-info file goes on: its
// claimed DownloadedPos. Every segment must have got some bytes in the first
// run, or a run that starts afresh could not be told from a resume.
std::vector<std::int64_t> claimedResumePoints(const std::string& taskInfo) {
  taskinfo::Document doc;
  EXPECT_TRUE(taskinfo::parse(qmtest::readFile(taskInfo), doc));
  std::vector<std::int64_t> points;
  for (const auto& s : doc.Tasks) {
    EXPECT_GT(s.DownloadedPos, s.StartPos) << "segment " << s.TaskId << " got nothing before the stop";
    if (s.TaskStatus != STATUS_FINISHED) points.push_back(s.DownloadedPos);
  }
  std::sort(points.begin(), points.end());
  return points;
}

// The first bytes of the ranges asked for on the wire after the first
// `skip` requests of the path, in order.
std::vector<std::int64_t> rangesAskedAfter(const FaultServer& server, const std::string& path, std::size_t skip) {
  const auto requests = server.requests(path);
  std::vector<std::int64_t> starts;
  for (std::size_t i = skip; i < requests.size(); ++i) {
    if (requests[i].method == "GET") starts.push_back(requests[i].rangeFrom);
  }
  std::sort(starts.begin(), starts.end());
  return starts;
}

// A server that sends part of each range and then stalls for a long time:
// only a stop ends the download quickly.
struct SlowServer {
  std::string content = qmtest::patternContent(6 * 1048576 + 77, 9);
  FaultServer server;
  std::atomic<bool> slow{true};
  SlowServer() {
    server.on("/f.exe", [this](const FaultRequest& req, FaultConnection& conn) {
      ServeOptions o;
      if (slow) {
        o.stallAfter = 200000;
        o.stallMs = 20000;
      }
      FaultServer::serve(content, req, conn, o);
    });
  }
};

TEST(Stop, ADownloadStopsAtOnceAndTheNextRunFinishesTheSameFile) {
  qmtest::TempDir dir;
  const std::string setup = dir.file("setup.exe");
  SlowServer slow;
  qmtest::RecordingSink sink;
  std::stop_source stop;
  auto run = std::async(std::launch::async, [&] {
    return CDownLoadImpl().SuperDownloadFile(slow.server.url("/f.exe"), setup, sink, nullptr, stop.get_token());
  });
  ASSERT_TRUE(waitForSize(setup + ".xml", 1));
  std::this_thread::sleep_for(300ms);  // some bytes arrive, then every range stalls
  const auto asked = std::chrono::steady_clock::now();
  stop.request_stop();
  ASSERT_EQ(run.wait_for(10s), std::future_status::ready);
  // Without the stop the stalls would hold it for the 30 s no-progress limit.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
  EXPECT_EQ(run.get(), DownloadResult::kStopped);
  EXPECT_EQ(sink.count("DownloaderInfo00", "NoDownloadSpeed"), 0);
  const std::vector<std::int64_t> claimed = claimedResumePoints(setup + ".xml");
  ASSERT_FALSE(claimed.empty());
  const std::size_t firstRun = slow.server.requests("/f.exe").size();

  slow.slow = false;
  qmtest::RecordingSink again;
  EXPECT_EQ(CDownLoadImpl().SuperDownloadFile(slow.server.url("/f.exe"), setup, again), DownloadResult::kComplete);
  EXPECT_EQ(qmtest::readFile(setup), slow.content);
  // The next run asks for exactly the rest of each segment, once: nothing
  // the first run left in the file is fetched again.
  EXPECT_EQ(rangesAskedAfter(slow.server, "/f.exe", firstRun), claimed);
}

TEST(Stop, AStoppedMd5CheckMakesNoDigestAndNoMarker) {
  qmtest::TempDir dir;
  const std::string file = dir.file("big.exe");
  qmtest::writeFile(file, qmtest::patternContent(std::size_t{3} * 1048576, 2));
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(CDownLoadImpl().checkMD5(file, "00", "", "1.0", stop.get_token()), ECANCELED);
  EXPECT_FALSE(std::filesystem::exists(file + ".db"));
}

TEST(Stop, CtrlCStopsQmFetchAndTheNextRunResumesByteIdentical) {
  qmtest::TempDir dir;
  const std::string out = dir.file("out.bin");
  SlowServer slow;
  auto fetch = platform::ChildProcess::start(QM_FETCH_PROGRAM, {"qm-fetch", slow.server.url("/f.exe"), out});
  ASSERT_TRUE(fetch);
  ASSERT_TRUE(waitForSize(out + ".xml", 1));
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(::kill(fetch->pid(), SIGINT), 0);
  ASSERT_EQ(fetch->wait(10s), platform::ChildProcess::WaitResult::Exited);
  EXPECT_EQ(fetch->exitCode(), 130);
  const std::vector<std::int64_t> claimed = claimedResumePoints(out + ".xml");
  ASSERT_FALSE(claimed.empty());
  const std::size_t firstRun = slow.server.requests("/f.exe").size();

  slow.slow = false;
  const auto second = platform::runCaptured(QM_FETCH_PROGRAM, {"qm-fetch", slow.server.url("/f.exe"), out}, 60s);
  ASSERT_TRUE(second.started);
  EXPECT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(qmtest::readFile(out), slow.content);
  EXPECT_EQ(rangesAskedAfter(slow.server, "/f.exe", firstRun), claimed);
}

// A speed text ("812.5KB/s", "3.2MB/s", "90B/s") in MiB/s.
double mibPerSecond(const std::string& text) {
  const double value = std::stod(text);
  if (text.find("MB/s") != std::string::npos) return value;
  if (text.find("KB/s") != std::string::npos) return value / 1024;
  return value / 1048576;
}

// The speeds a resumed download shows, until the test has its first one.
class SpeedReceiver : public IProgressReceiver {
 public:
  void UpdateDownloadProgress(std::int64_t downloaded, std::int64_t, std::string_view speedText,
                              std::string_view) override {
    if (!speedText.empty() && !first_.has_value()) {
      first_ = std::string(speedText);
      downloadedAtFirst_ = downloaded;
      onFirst_();
    }
  }
  std::optional<std::string> first_;
  std::int64_t downloadedAtFirst_ = 0;
  std::function<void()> onFirst_;
};

// After a resume the first speed shown is what arrives now, not the bytes
// the earlier run left on disk spread over the first second.
TEST(Stop, TheFirstSpeedAfterAResumeIsTheRealSpeed) {
  qmtest::TempDir dir;
  const std::string setup = dir.file("setup.exe");
  const std::string content = qmtest::patternContent(8 * 1048576 + 5, 4);
  std::atomic<bool> resumed{false};
  FaultServer server;
  server.on("/f.exe", [&](const FaultRequest& req, FaultConnection& conn) {
    ServeOptions o;
    // First run: the first four segments whole, the rest stalls. Second
    // run: every range trickles 64 KiB and stalls, a few hundred KiB/s.
    if (resumed) {
      o.stallAfter = 65536;
      o.stallMs = 20000;
    } else if (req.rangeFrom >= 4LL * 1048576) {
      o.stallAfter = 0;
      o.stallMs = 20000;
    } else {
      o.dropAfter = 4LL * 1048576 - std::max<std::int64_t>(req.rangeFrom, 0);
    }
    FaultServer::serve(content, req, conn, o);
  });
  {
    qmtest::RecordingSink sink;
    std::stop_source stop;
    auto run = std::async(std::launch::async, [&] {
      return CDownLoadImpl().SuperDownloadFile(server.url("/f.exe"), setup, sink, nullptr, stop.get_token());
    });
    ASSERT_TRUE(waitForSize(setup + ".xml", 1));
    std::this_thread::sleep_for(1500ms);
    stop.request_stop();
    ASSERT_EQ(run.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(run.get(), DownloadResult::kStopped);
    server.releaseStalls();
  }
  resumed = true;
  qmtest::RecordingSink sink;
  std::stop_source stop;
  SpeedReceiver receiver;
  receiver.onFirst_ = [&] { stop.request_stop(); };
  auto run = std::async(std::launch::async, [&] {
    return CDownLoadImpl().SuperDownloadFile(server.url("/f.exe"), setup, sink, &receiver, stop.get_token());
  });
  ASSERT_EQ(run.wait_for(20s), std::future_status::ready);
  server.releaseStalls();
  EXPECT_EQ(run.get(), DownloadResult::kStopped);
  ASSERT_TRUE(receiver.first_.has_value());
  // The first run left its four MiB (else there is nothing to count wrongly).
  ASSERT_GE(receiver.downloadedAtFirst_, 4 * 1048576);
  // Four resumed MiB counted as new would show 4 MB/s or more.
  EXPECT_LT(mibPerSecond(*receiver.first_), 1.5) << *receiver.first_;
}

}  // namespace
