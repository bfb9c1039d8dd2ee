// The engine against servers that lie: sizes that cannot be planned, error
// pages with a length, answers longer than the file or about another file,
// and a disk that fills up. Each must end cleanly, quickly and with a setup
// file that holds nothing it should not.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include "FaultServer.h"
#include "RecordingSink.h"
#include "TestContent.h"
#include "TestSupport.h"
#include "engine/CDownLoadImpl.h"
#include "engine/CDownloadThread.h"
#include "engine/CDownloader.h"
#include "engine/TaskInfoFile.h"

namespace {

using qmtest::FaultConnection;
using qmtest::FaultRequest;
using qmtest::FaultServer;
using Clock = std::chrono::steady_clock;

std::int64_t fileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

class HostileServer : public ::testing::Test {
 protected:
  qmtest::TempDir dir;
  std::string setup = dir.file("setup.exe");
  std::string info = dir.file("setup.exe.xml");
  qmtest::RecordingSink sink;
};

// Each test declares its server after the data its handlers use, so the
// server (and any answer still being sent) ends first.

// Answers every request with these headers and nothing else.
void headOnly(FaultServer& server, const std::string& path, const std::string& head) {
  server.on(path, [head](const FaultRequest&, FaultConnection& conn) { conn.send(head); });
}

TEST_F(HostileServer, SizesThatCannotBePlannedFailAtOnceWithoutAPlan) {
  // 1 PiB would cost a billion segment records; the largest 64-bit size
  // does not even have a 32-bit segment count. Neither fits any disk.
  const struct {
    const char* path;
    const char* length;
  } cases[] = {{"/pib", "1125899906842624"}, {"/max", "9223372036854775807"}};
  FaultServer server;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    headOnly(server, c.path,
             std::string("HTTP/1.1 200 OK\r\nContent-Length: ") + c.length + "\r\nConnection: close\r\n\r\n");
    const auto start = Clock::now();
    EXPECT_EQ(CDownLoadImpl().SuperDownloadFile(server.url(c.path), setup, sink), DownloadResult::kNoSpace);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(server.count(c.path), 1);  // the size was had: no further tries
    EXPECT_EQ(sink.label("GetSize", "Download"), "Success/Null/Null/Null/Null");
    EXPECT_LE(fileSize(setup), 0);
    EXPECT_EQ(fileSize(info), -1);  // nothing planned, nothing saved
  }
}

TEST_F(HostileServer, ErrorAnswersHaveNoSize) {
  // A 404 page of 153 bytes was once planned as the download and failed
  // only after the stall limit; the 500 arrives after a redirect.
  FaultServer server;
  headOnly(server, "/missing", "HTTP/1.1 404 Not Found\r\nContent-Length: 153\r\nConnection: close\r\n\r\n");
  headOnly(server, "/moved",
           "HTTP/1.1 302 Found\r\nLocation: /broken\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  headOnly(server, "/broken", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 9\r\nConnection: close\r\n\r\n");
  for (const char* path : {"/missing", "/moved"}) {
    SCOPED_TRACE(path);
    qmtest::RecordingSink events;
    const auto start = Clock::now();
    EXPECT_EQ(CDownLoadImpl().SuperDownloadFile(server.url(path), setup, events), DownloadResult::kIncomplete);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(events.label("GetSize", "Download"), "error:22/error:22/error:22/error:22/error:22");
    EXPECT_EQ(fileSize(info), -1);
  }
}

TEST_F(HostileServer, AnswerLongerThanTheFileNeverWritesBeyondIt) {
  // Every ranged answer that reaches the end of the file carries one byte
  // more than the file has.
  const std::string content = qmtest::patternContent(2 * 1048576 + 100, 21);
  const auto size = static_cast<std::int64_t>(content.size());
  FaultServer server;
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) {
    if (req.method == "HEAD" || req.rangeFrom < 0 || (req.rangeTo >= 0 && req.rangeTo < size - 1)) {
      FaultServer::serve(content, req, conn);
      return;
    }
    const std::string body = content.substr(static_cast<std::size_t>(req.rangeFrom)) + "X";
    conn.send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(req.rangeFrom) + "-" +
              std::to_string(size - 1) + "/" + std::to_string(size) +
              "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  });
  EXPECT_EQ(CDownLoadImpl().SuperDownloadFile(server.url("/f"), setup, sink), DownloadResult::kComplete);
  EXPECT_EQ(fileSize(setup), size);
  EXPECT_EQ(qmtest::readFile(setup), content);
}

TEST_F(HostileServer, RangedAnswersAboutAnotherSizeAreRefused) {
  // The header states 1.5 MiB; the ranged answers are pieces of a 3 MiB
  // file. Taking them gave a short file reported complete.
  const std::string content = qmtest::patternContent(std::size_t{3} * 1048576, 22);
  const std::string stated = content.substr(0, 1048576 + 524288);
  FaultServer server;
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) {
    FaultServer::serve(req.method == "HEAD" ? stated : content, req, conn);
  });
  CDownloader d(server.url("/f"), setup, info, 2);
  ASSERT_EQ(d.downloadInit("", nullptr), EC_SUCCESS);
  d.start();
  for (int i = 0; i < 200 && server.count("/f") < 8; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  d.stop();
  d.waitForLoop();
  EXPECT_EQ(fileSize(setup), 0);
  taskinfo::Document doc;
  ASSERT_TRUE(taskinfo::parse(qmtest::readFile(info), doc));
  for (const auto& s : doc.Tasks) {
    EXPECT_EQ(s.DownloadedPos, s.StartPos);
    EXPECT_NE(s.TaskStatus, STATUS_FINISHED);
  }
}

// No encoding is ever asked for: a body sent gzip-encoded anyway is not the
// file's bytes (it was once written as the file, and qm-fetch ended 0).
TEST_F(HostileServer, AnAnswerInAnEncodingNotAskedForIsNeverTheFile) {
  const std::string content = qmtest::patternContent(2 * 1048576 + 3, 26);
  const std::string encoded = qmtest::patternContent(content.size(), 27);  // stands for the gzip bytes
  FaultServer server;
  const struct {
    const char* path;
    bool onHead;  // the header request's answer says it too
    DownloadResult result;
  } cases[] = {
      {"/gzip-body", false, DownloadResult::kNoProgress},
      {"/gzip-head", true, DownloadResult::kIncomplete},
  };
  for (const auto& c : cases) {
    server.on(c.path, [&, onHead = c.onHead](const FaultRequest& req, FaultConnection& conn) {
      qmtest::ServeOptions o;
      if (req.method == "GET" || onHead) o.extraHeaders = "Content-Encoding: gzip\r\n";
      FaultServer::serve(req.method == "GET" ? encoded : content, req, conn, o);
    });
  }
  qmtest::ScopedSetting noProgress("test_no_progress_ms", "2000");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ::unlink(setup.c_str());
    ::unlink(info.c_str());
    const auto start = Clock::now();
    EXPECT_EQ(CDownLoadImpl().SuperDownloadFile(server.url(c.path), setup, sink), c.result);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
    EXPECT_LE(fileSize(setup), 0);
  }
}

TEST_F(HostileServer, RetryAfterBeyondMillisecondsIsHeldToTheCap) {
  // 3,000,000 s is more milliseconds than an int holds: the pause must be
  // the longest one, not whatever the overflow gives.
  const std::string content = qmtest::patternContent(4000, 24);
  std::mutex timesMutex;
  std::vector<Clock::time_point> gets;
  FaultServer server;
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) {
    if (req.method == "GET") {
      std::lock_guard lock(timesMutex);
      gets.push_back(Clock::now());
      if (gets.size() == 1) {
        conn.send(
            "HTTP/1.1 429 Too Many Requests\r\nRetry-After: 3000000\r\nContent-Length: 4\r\n"
            "Connection: close\r\n\r\nslow");
        return;
      }
    }
    FaultServer::serve(content, req, conn);
  });
  CDownloader d(server.url("/f"), setup, info, 1);
  ASSERT_EQ(d.downloadInit("", nullptr), EC_SUCCESS);
  d.start();
  d.waitForLoop();
  EXPECT_EQ(qmtest::readFile(setup), content);
  std::lock_guard lock(timesMutex);
  ASSERT_EQ(gets.size(), 2u);
  EXPECT_GE(gets[1] - gets[0], std::chrono::milliseconds(CDownloadThread::kMaxRetryAfterMs - 100));
}

TEST_F(HostileServer, FullDiskEndsTheDownloadAtOnceWithTheSpaceResult) {
  // /dev/full answers every write with "No space left on device"; the
  // task-info file beside it is an ordinary file.
  ASSERT_EQ(::symlink("/dev/full", setup.c_str()), 0);
  const std::string content = qmtest::patternContent(2 * 1048576 + 7, 23);
  FaultServer server;
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) { FaultServer::serve(content, req, conn); });
  // The stall limit is far away: only the write failure can end this early.
  qmtest::ScopedSetting noProgress("test_no_progress_ms", "60000");
  const auto start = Clock::now();
  EXPECT_EQ(CDownLoadImpl().SuperDownloadFile(server.url("/f"), setup, sink), DownloadResult::kNoSpace);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
  taskinfo::Document doc;
  ASSERT_TRUE(taskinfo::parse(qmtest::readFile(info), doc));
  ASSERT_EQ(doc.Tasks.size(), 2u);
  for (const auto& s : doc.Tasks) {
    EXPECT_EQ(s.DownloadedPos, s.StartPos);  // nothing was written, nothing is claimed
    EXPECT_NE(s.TaskStatus, STATUS_FINISHED);
  }
}

TEST_F(HostileServer, FileSizeLimitEndsTheDownloadLikeAFullDisk) {
  // A file-size limit (EFBIG) cannot be waited out either. The limit is
  // the process's own for the test's length; the signal it raises is off.
  const std::string content = qmtest::patternContent(3 * 1048576 + 11, 25);
  FaultServer server;
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) { FaultServer::serve(content, req, conn); });
  qmtest::ScopedSetting noProgress("test_no_progress_ms", "60000");
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = before;
  limited.rlim_cur = 1048576;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const auto start = Clock::now();
  const DownloadResult result = CDownLoadImpl().SuperDownloadFile(server.url("/f"), setup, sink);
  const auto took = Clock::now() - start;
  EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  EXPECT_NE(std::signal(SIGXFSZ, oldHandler), SIG_ERR);
  EXPECT_EQ(result, DownloadResult::kNoSpace);
  EXPECT_LT(took, std::chrono::seconds(15));
  // What was written is what the task-info file claims: a resume finishes it.
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) { FaultServer::serve(content, req, conn); });
  EXPECT_EQ(CDownLoadImpl().SuperDownloadFile(server.url("/f"), setup, sink), DownloadResult::kComplete);
  EXPECT_EQ(qmtest::readFile(setup), content);
}

}  // namespace
