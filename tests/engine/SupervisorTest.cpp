// SuperDownloadFile's results and events, and checkMD5, against real servers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "FaultServer.h"
#include "NginxServer.h"
#include "RecordingSink.h"
#include "TestContent.h"
#include "TestSupport.h"
#include "engine/CDownLoadImpl.h"
#include "log/Log.h"

namespace {

using qmtest::FaultConnection;
using qmtest::FaultRequest;
using qmtest::FaultServer;
using qmtest::ServeOptions;

// "<digits>.<digit><unit>", e.g. 12.3MB/s; std::regex trips GCC's
// uninitialised-use warning in sanitizer builds.
bool isSpeedText(const std::string& text, const std::string& unit) {
  // The size test comes first, so the subtraction cannot wrap; a text that is only the unit fails
  // too.
  if (text.size() <= unit.size() || text.compare(text.size() - unit.size(), unit.size(), unit) != 0) return false;
  const std::string number = text.substr(0, text.size() - unit.size());
  const std::size_t dot = number.find('.');
  // One or more digits before the dot and exactly one after it: "12.3" has its dot at 2 and a size
  // of 4, while ".5" and "12.34" fail.
  if (dot == std::string::npos || dot == 0 || dot + 2 != number.size()) return false;
  for (std::size_t i = 0; i < number.size(); ++i) {
    // A second dot is caught here, as only the first one is exempt from the digit test.
    if (i != dot && (number[i] < '0' || number[i] > '9')) return false;
  }
  return true;
}

// Digits only, without sign or space. The empty check is needed because find_first_not_of finds
// nothing wrong in an empty text.
bool isNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Keeps the number of reports and the latest values. The -1 start tells a run that never reported
// from one that reported 0.
class CountingReceiver : public IProgressReceiver {
 public:
  void UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, std::string_view,
                              std::string_view) override {
    ++calls;
    lastDownloaded = downloaded;
    lastTotal = total;
  }
  int calls = 0;
  std::int64_t lastDownloaded = -1;
  std::int64_t lastTotal = -1;
};

// GoogleTest builds a new fixture for each test, so folder, sink and receiver start fresh. dir
// must stay the first member, because www and setup are initialised from it. www is the folder
// nginx serves; setup lies outside it, so a download never overwrites its source.
class Supervisor : public ::testing::Test {
 protected:
  qmtest::TempDir dir;
  std::string www = dir.path() + "www/";
  std::string setup = dir.file("setup.exe");
  qmtest::RecordingSink sink;
  CountingReceiver receiver;
  void SetUp() override { ASSERT_EQ(::mkdir(www.c_str(), 0755), 0); }
};

TEST_F(Supervisor, CompletesReportsSpeedsThenFindsItDone) {
  const std::string content = qmtest::patternContent(3 * 1048576 + 11, 9);
  qmtest::writeFile(www + "app.exe", content);
  qmtest::NginxServer nginx(www);
  CDownLoadImpl impl;
  qm::log::LogCapture log;
  ASSERT_EQ(impl.SuperDownloadFile(nginx.url("/app.exe"), setup, sink, &receiver), DownloadResult::kComplete);
  EXPECT_EQ(qmtest::readFile(setup), content);
  EXPECT_EQ(sink.label("GetSize", "Download"), "Success/Null/Null/Null/Null");
  EXPECT_TRUE(isSpeedText(sink.label("DownloadSpeed", "Server"), "MB/s"));
  EXPECT_TRUE(isNumber(sink.label("DownloaderInfo", "TotalRequestTimes")));
  // The unit here includes a space, unlike the one for DownloadSpeed. With "MB/s" alone, "12.3
  // MB/s" would leave "12.3 " and fail the one-digit rule.
  EXPECT_TRUE(isSpeedText(sink.label("DownloaderInfo00", "DownloadRateMin"), " MB/s"));
  EXPECT_TRUE(isSpeedText(sink.label("DownloaderInfo00", "DownloadRateMax"), " MB/s"));
  EXPECT_TRUE(log.contains(" Average speed: "));
  EXPECT_TRUE(log.contains(" Download speed range "));
  EXPECT_EQ(receiver.lastTotal, static_cast<std::int64_t>(content.size()));

  // The second run has its own sink and receiver, so the counts below cover it alone: no speed or
  // request events, and a single report that already shows the full size.
  qmtest::RecordingSink again;
  CountingReceiver second;
  ASSERT_EQ(impl.SuperDownloadFile(nginx.url("/app.exe"), setup, again, &second), DownloadResult::kComplete);
  EXPECT_EQ(again.count("DownloadSpeed", "Server"), 0);
  EXPECT_EQ(again.count("DownloaderInfo", "TotalRequestTimes"), 0);
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(second.lastDownloaded, static_cast<std::int64_t>(content.size()));
}

TEST_F(Supervisor, NotSetUpOrOffline) {
  CDownLoadImpl impl;
  // The port was released again before the call returned, so a connection to it is refused; 7 is
  // libcurl's code for a failed connect.
  const int closedPort = qmtest::freeLoopbackPort();
  EXPECT_EQ(impl.SuperDownloadFile("http://127.0.0.1:" + std::to_string(closedPort) + "/x.exe", setup, sink, &receiver),
            DownloadResult::kIncomplete);
  EXPECT_EQ(sink.label("GetSize", "Download"), "error:7/error:7/error:7/error:7/error:7");

  qmtest::writeFile(www + "app.exe", qmtest::patternContent(std::size_t{1048576} * 2, 3));
  qmtest::NginxServer nginx(www);
  // The server is up and has the file, so kNoConnection can only come from the callback that
  // answers false.
  CDownLoadImpl offline([](const std::string&) { return false; });
  EXPECT_EQ(offline.SuperDownloadFile(nginx.url("/app.exe"), setup, sink, &receiver), DownloadResult::kNoConnection);
}

// The header request promises 3000000 bytes, but every range gets response headers and no body, so
// the byte count never moves.
TEST_F(Supervisor, NoProgressSendsOneEventThenGivesUp) {
  FaultServer server;
  server.on("/app.exe", [](const FaultRequest& req, FaultConnection& conn) {
    if (req.method == "HEAD") {
      conn.send("HTTP/1.1 200 OK\r\nContent-Length: 3000000\r\nConnection: close\r\n\r\n");
      return;
    }
    conn.send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(req.rangeFrom) + "-" +
              std::to_string(req.rangeTo) + "/3000000\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
    // Longer than the 1000 ms set below, so the first requests are still waiting when that time is
    // up.
    conn.stall(1500);
  });
  qmtest::ScopedSetting speed("test_no_speed_ms", "300");
  qmtest::ScopedSetting progress("test_no_progress_ms", "1000");
  CDownLoadImpl impl;
  EXPECT_EQ(impl.SuperDownloadFile(server.url("/app.exe"), setup, sink, &receiver), DownloadResult::kNoProgress);
  // The run lasts about three times the 300 ms setting, so an event repeated at each interval
  // would be counted more than once.
  EXPECT_EQ(sink.count("DownloaderInfo00", "NoDownloadSpeed"), 1);
  EXPECT_EQ(sink.label("DownloaderInfo00", "NoDownloadSpeed"), "");
}

// Both paths serve the same content in the same way, so the differing results come from the
// address alone. The file has 2097157 bytes and each response ends after at most 150000, so a full
// download takes at least 14 requests, well over the 3 * 2 of the log line.
TEST_F(Supervisor, CdnAddressFailsOverWhenRequestsPileUpOtherAddressesDoNot) {
  const std::string content = qmtest::patternContent(2 * 1048576 + 5, 4);
  FaultServer server;
  auto trickle = [&](const FaultRequest& req, FaultConnection& conn) {
    ServeOptions o;
    o.dropAfter = 150000;
    FaultServer::serve(content, req, conn, o);
  };
  server.on("/dl.app.exe", trickle);
  server.on("/app.exe", trickle);
  CDownLoadImpl impl;
  qm::log::LogCapture log;
  EXPECT_EQ(impl.SuperDownloadFile(server.url("/dl.app.exe"), setup, sink, &receiver), DownloadResult::kCdnRefused);
  bool logged = false;
  for (const std::string& line : log.lines()) {
    const std::size_t at = line.find(" ---cdn fail:");
    if (at == std::string::npos) continue;
    // 13 is the length of the text searched for, so rest starts at the count: "7 > 3 * 2" has gt
    // at 1 and gives 7.
    const std::string rest = line.substr(at + 13);
    const std::size_t gt = rest.find(" > 3 * 2");
    // isNumber must come before std::stoi, which throws on a text without digits. One matching
    // line is enough.
    logged = logged || (gt != std::string::npos && isNumber(rest.substr(0, gt)) && std::stoi(rest.substr(0, gt)) > 6);
  }
  EXPECT_TRUE(logged);

  qmtest::RecordingSink other;
  // A target of its own keeps this run apart from what the refused one left at setup.
  EXPECT_EQ(impl.SuperDownloadFile(server.url("/app.exe"), dir.file("other.exe"), other, &receiver),
            DownloadResult::kComplete);
  EXPECT_EQ(qmtest::readFile(dir.file("other.exe")), content);
  EXPECT_GT(std::stoi(other.label("DownloaderInfo", "TotalRequestTimes")), 6);
}

// A speed text ("812.5KB/s", "3.2MB/s", "90B/s") in bytes per second.
double bytesPerSecond(const std::string& text) {
  // std::stod stops at the unit, so "812.5KB/s" gives 812.5 and then 832000. Plain "B/s" has to
  // come last, since the other two units contain it.
  const double value = std::stod(text);
  if (text.find("MB/s") != std::string::npos) return value * 1048576;
  if (text.find("KB/s") != std::string::npos) return value * 1024;
  return value;
}

// Every report the display is given, with the moment it came.
class TimedReceiver : public IProgressReceiver {
 public:
  struct Report {
    std::chrono::steady_clock::time_point at;
    std::int64_t downloaded;
    std::string speed;
  };
  void UpdateDownloadProgress(std::int64_t downloaded, std::int64_t, std::string_view speed,
                              std::string_view) override {
    // The speed is copied, as a string_view need not stay valid after the call.
    reports.push_back({std::chrono::steady_clock::now(), downloaded, std::string(speed)});
  }
  std::vector<Report> reports;
};

// Held to about 50 KiB/s (5 KiB every 100 ms): the bytes reached the display
// only when 256 KiB had gathered, and the speed of 1 s samples flipped
// between zero and a burst. Now the count moves with the bytes and the
// speed, once shown, stays while bytes arrive.
TEST_F(Supervisor, ProgressMovesWithTheBytesOfASlowDownload) {
  // 153605 bytes in pieces of 5120 make 31 pieces, about three seconds of download.
  const std::string content = qmtest::patternContent(150 * 1024 + 5, 5);
  FaultServer server;
  server.on("/app.exe", [&](const FaultRequest& req, FaultConnection& conn) {
    ServeOptions o;
    o.trickleMs = 100;
    o.trickleBytes = 5LL * 1024;
    FaultServer::serve(content, req, conn, o);
  });
  TimedReceiver timed;
  CDownLoadImpl impl;
  // With one worker the trickle of its connection is the whole rate; several workers would each
  // get their own and add up.
  impl.setWorkerCount(1);
  ASSERT_EQ(impl.SuperDownloadFile(server.url("/app.exe"), setup, sink, &timed), DownloadResult::kComplete);
  EXPECT_EQ(qmtest::readFile(setup), content);
  const auto& r = timed.reports;
  ASSERT_GT(r.size(), 20u);
  // From the first byte shown to the last, the count never stands still
  // for more than 250 ms.
  std::size_t first = 0;
  while (first < r.size() && r[first].downloaded <= r.front().downloaded) ++first;
  // Stops the test if the count never rose, since r[first] would then lie past the end.
  ASSERT_LT(first, r.size());
  auto lastMove = r[first].at;
  for (std::size_t i = first + 1; i < r.size(); ++i) {
    // Reports with an unchanged count are skipped, so the gap is measured from one move to the
    // next. The limit of 250 ms leaves room for two pieces at 100 ms each.
    if (r[i].downloaded == r[i - 1].downloaded) continue;
    EXPECT_LE(r[i].at - lastMove, std::chrono::milliseconds(250)) << "report " << i;
    lastMove = r[i].at;
  }
  // The speed shows within a second and a half and then always reads
  // something near the real rate.
  std::size_t shown = first;
  while (shown < r.size() && r[shown].speed.empty()) ++shown;
  ASSERT_LT(shown, r.size());
  EXPECT_LE(r[shown].at - r[first].at, std::chrono::milliseconds(1500));
  for (std::size_t i = shown; i < r.size(); ++i) {
    // Has to end the test, because std::stod throws on an empty text.
    ASSERT_FALSE(r[i].speed.empty()) << "report " << i;
    // Wide bounds around the 50 KiB/s sent: a sample that reads zero or a burst falls outside,
    // ordinary timing jitter does not.
    EXPECT_GT(bytesPerSecond(r[i].speed), 20 * 1024.0) << r[i].speed;
    EXPECT_LT(bytesPerSecond(r[i].speed), 120 * 1024.0) << r[i].speed;
  }
}

TEST_F(Supervisor, Md5Check) {
  const std::string abc = "900150983cd24fb0d6963f7d28e17f72";
  const std::string file = dir.file("abc.exe");
  qmtest::writeFile(file, "abc");
  // Either digest may match, and the comparison is exact: an empty digest matches nothing, and
  // neither does the right one in capitals.
  struct Case {
    const char* name;
    std::string md5, extra;
    int result;
  } cases[] = {
      {"first matches", abc, "", 1},
      {"second matches", "0123", abc, 1},
      {"empty digests", "", "", 0},
      {"capitals never match", "900150983CD24FB0D6963F7D28E17F72", "", 0},
  };
  CDownLoadImpl impl;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(impl.checkMD5(file, c.md5, c.extra, "1.0.0.0"), c.result);
    // Holds the version passed in and the digest computed from the file, not the expected one, so
    // it reads the same after a mismatch.
    EXPECT_EQ(qmtest::readFile(file + ".db"), "1.0.0.0###" + abc);
  }
  qm::log::LogCapture log;
  // A file that cannot be opened gives 2, distinct from the 0 of a mismatch. The ErrorCode 2 in
  // the log is ENOENT on Linux.
  EXPECT_EQ(impl.checkMD5(dir.file("missing.exe"), abc, "", "1.0.0.0"), 2);
  EXPECT_TRUE(log.contains(" [Error] : Error opening file " + dir.file("missing.exe") + " ErrorCode 2"));
  // Several blocks: the digest of a larger file is still right.
  const std::string big(3 * CDownLoadImpl::kMd5BlockSize + 5, 'a');
  // Three full blocks and a last one of 5 bytes, so both the carry from block to block and the
  // short end count towards the digest.
  qmtest::writeFile(dir.file("big.exe"), big);
  const std::string bigDigest = qmtest::md5Hex(big);
  EXPECT_EQ(impl.checkMD5(dir.file("big.exe"), bigDigest, "", "2"), 1);
  EXPECT_EQ(qmtest::readFile(dir.file("big.exe.db")), "2###" + bigDigest);
}

}  // namespace
