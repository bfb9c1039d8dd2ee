// Servers that crawl or keep answering short. Every designed limit counts
// from the last byte or from the start of one request; a byte now and then,
// or an answer one byte short, must still end the download with the
// no-progress result in bounded time, and never draw a storm of requests.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "FaultServer.h"
#include "RecordingSink.h"
#include "TestContent.h"
#include "TestSupport.h"
#include "engine/CDownLoadImpl.h"
#include "engine/TransferLimits.h"

namespace {

using namespace std::chrono_literals;
using qmtest::FaultConnection;
using qmtest::FaultRequest;
using qmtest::FaultServer;
using qmtest::ServeOptions;
using Clock = std::chrono::steady_clock;

class Crawl : public ::testing::Test {
 protected:
  qmtest::TempDir dir;
  std::string setup = dir.file("setup.exe");
  qmtest::RecordingSink sink;
  // The no-progress limit (and so the floor's window) shortened to 3 s.
  qmtest::ScopedSetting noProgress{"test_no_progress_ms", "3000"};

  struct Outcome {
    DownloadResult result = DownloadResult::kComplete;
    Clock::duration took{};
    bool ended = false;
  };
  // Runs the download; one that has not ended after 20 s is stopped (the
  // fault: a crawl that is never given up), so the test fails instead of
  // hanging.
  Outcome run(const std::string& url) {
    std::stop_source stop;
    const auto start = Clock::now();
    auto download = std::async(std::launch::async, [&] {
      return CDownLoadImpl().SuperDownloadFile(url, setup, sink, nullptr, stop.get_token());
    });
    Outcome outcome;
    outcome.ended = download.wait_for(20s) == std::future_status::ready;
    if (!outcome.ended) stop.request_stop();
    outcome.result = download.get();
    outcome.took = Clock::now() - start;
    return outcome;
  }
};

// One byte every 50 ms on every connection: each byte used to reset the
// stall limit, so the download went on for days.
TEST_F(Crawl, ATrickleOnEveryConnectionEndsAsNoProgress) {
  const std::string content = qmtest::patternContent(3 * 1048576 + 9, 31);
  FaultServer server;
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) {
    ServeOptions o;
    if (req.method == "GET") o.trickleMs = 50;
    FaultServer::serve(content, req, conn, o);
  });
  const Outcome outcome = run(server.url("/f"));
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.result, DownloadResult::kNoProgress);
  EXPECT_LT(outcome.took, 6s);
}

// Header lines one every 100 ms, never ending the header block: each
// request ends at its own limit, and the download at the no-progress limit.
TEST_F(Crawl, HeadersThatNeverEndEndAsNoProgress) {
  const std::string content = qmtest::patternContent(2 * 1048576 + 3, 32);
  FaultServer server;
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) {
    ServeOptions o;
    if (req.method == "GET") o.slowlorisMs = 100;
    FaultServer::serve(content, req, conn, o);
  });
  const Outcome outcome = run(server.url("/f"));
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.result, DownloadResult::kNoProgress);
  EXPECT_LT(outcome.took, 6s);
  // One request per segment: none ended before its limit to be asked again.
  EXPECT_EQ(server.count("/f"), 1 + 2);
}

// Every answer one byte short: the request that wrote all but one byte
// used to count as a success, and the next one (for the last byte, which
// again did not come) went out at once: thousands of requests a second.
TEST_F(Crawl, AnswersThatAlwaysEndShortBackOffAndEndAsNoProgress) {
  const std::string content = qmtest::patternContent(3 * 1048576 + 5, 33);
  const struct {
    const char* path;
    bool lyingLength;  // Content-Length says the full range, the body stops short
  } cases[] = {{"/cut", true}, {"/short", false}};
  // When each segment (by the end of its range) was asked for.
  std::mutex timesMutex;
  std::map<std::int64_t, std::vector<Clock::time_point>> asked;
  FaultServer server;
  for (const auto& c : cases) {
    server.on(c.path, [&, lying = c.lyingLength](const FaultRequest& req, FaultConnection& conn) {
      if (req.method != "GET") {
        FaultServer::serve(content, req, conn);
        return;
      }
      {
        std::lock_guard lock(timesMutex);
        asked[req.rangeTo].push_back(Clock::now());
      }
      const auto size = static_cast<std::int64_t>(content.size());
      const std::int64_t from = req.rangeFrom < 0 ? 0 : req.rangeFrom;
      const std::int64_t to = req.rangeTo < 0 || req.rangeTo >= size ? size - 1 : req.rangeTo;
      const std::int64_t length = to - from + 1;
      const std::string body = content.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(length - 1));
      conn.send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                std::to_string(to) + "/" + std::to_string(size) + "\r\nContent-Length: " +
                std::to_string(lying ? length : length - 1) + "\r\nConnection: close\r\n\r\n" + body);
    });
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ::unlink(setup.c_str());
    ::unlink((setup + ".xml").c_str());
    {
      std::lock_guard lock(timesMutex);
      asked.clear();
    }
    const Outcome outcome = run(server.url(c.path));
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.result, DownloadResult::kNoProgress);
    EXPECT_LT(outcome.took, 6s);
    // Three segments, each asked again only after a growing pause: about
    // six requests each in three seconds (thousands without the pauses).
    EXPECT_LE(server.count(c.path), 1 + 3 * 7);
    // The pauses grow: a segment's last two requests are further apart
    // than its first two, and at least a few back-off steps.
    std::lock_guard lock(timesMutex);
    ASSERT_EQ(asked.size(), 3u);
    for (const auto& [end, times] : asked) {
      SCOPED_TRACE(end);
      ASSERT_GE(times.size(), 4u);
      const auto firstGap = times[1] - times[0];
      const auto lastGap = times.back() - times[times.size() - 2];
      EXPECT_GT(lastGap, firstGap);
      EXPECT_GE(lastGap, std::chrono::milliseconds(4 * limits::kFirstBackoffMs));
    }
  }
}

}  // namespace
