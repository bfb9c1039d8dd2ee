// CDownloader over real servers: whole downloads, resume from the task-info
// file, and answers that must never reach the setup file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "FaultServer.h"
#include "NginxServer.h"
#include "RecordingSink.h"
#include "TestContent.h"
#include "TestSupport.h"
#include "engine/CDownLoadImpl.h"
#include "engine/CDownloader.h"
#include "engine/TaskInfoFile.h"
#include "log/Log.h"

namespace {

using qmtest::FaultConnection;
using qmtest::FaultRequest;
using qmtest::FaultServer;
using qmtest::ServeOptions;

std::int64_t fileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

taskinfo::Document readInfo(const std::string& path) {
  taskinfo::Document doc;
  EXPECT_TRUE(taskinfo::parse(qmtest::readFile(path), doc));
  return doc;
}

// Waits (bounded) until the downloader shows at least `bytes` downloaded.
bool waitForBytes(const CDownloader& d, std::int64_t bytes, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (d.progress().downloaded >= bytes) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class Downloader : public ::testing::Test {
 protected:
  qmtest::TempDir dir;
  std::string www = dir.path() + "www/";
  std::string setup = dir.file("setup.exe");
  std::string info = dir.file("setup.exe.xml");
  void SetUp() override { ASSERT_EQ(::mkdir(www.c_str(), 0755), 0); }

  // Runs to the end with `workers` workers; returns the final record.
  DownloadInfo runToEnd(const std::string& url, int workers) {
    CDownloader d(url, setup, info, workers);
    EXPECT_EQ(d.downloadInit("", nullptr), EC_SUCCESS);
    d.start();
    d.waitForLoop();
    lastWorked = d.worked();
    return d.progress();
  }
  bool lastWorked = false;

  // As runToEnd, but a download that does not end within 30 s is stopped,
  // so a broken fallback fails the test instead of holding it.
  void runBounded(const std::string& url, int workers, const std::string& validatorFile = {}) {
    CDownloader d(url, setup, info, workers);
    if (!validatorFile.empty()) d.setValidatorFile(validatorFile);
    ASSERT_EQ(d.downloadInit("", nullptr), EC_SUCCESS);
    d.start();
    EXPECT_TRUE(d.waitForStopping(30000)) << "the download did not end";
    d.stop();
    d.waitForLoop();
  }
};

TEST_F(Downloader, WholeFileFromNginxThenNothingLeftToDo) {
  const std::string content = qmtest::patternContent(5767168 + 123);
  qmtest::writeFile(www + "f.bin", content);
  qmtest::NginxServer nginx(www);
  const DownloadInfo done = runToEnd(nginx.url("/f.bin"), 10);
  EXPECT_TRUE(lastWorked);
  EXPECT_EQ(done.percent, 100.0);
  EXPECT_EQ(done.downloaded, static_cast<std::int64_t>(content.size()) + 1);
  EXPECT_EQ(qmtest::readFile(setup), content);
  const taskinfo::Document doc = readInfo(info);
  ASSERT_EQ(doc.Tasks.size(), 5u);
  for (const auto& s : doc.Tasks) {
    EXPECT_EQ(s.TaskStatus, STATUS_FINISHED);
    EXPECT_EQ(s.DownloadedPos, s.EndPos);
  }
  // Every segment finished: no request at all, and the flag stays clear.
  qm::log::LogCapture log;
  runToEnd(nginx.url("/f.bin"), 10);
  EXPECT_FALSE(lastWorked);
  EXPECT_FALSE(log.contains(" Request Range: ("));
  EXPECT_TRUE(log.contains(" Load tasks from file success!"));
  EXPECT_EQ(qmtest::readFile(setup), content);
}

TEST_F(Downloader, StopKeepsProgressAndTheNextRunResumesAfterARunWithoutSize) {
  const std::string content = qmtest::patternContent(3 * 1048576 + 77, 2);
  FaultServer slow;
  std::atomic<bool> failing{false};
  // Half of each segment, then a stall, then the connection closes.
  slow.on("/f", [&](const FaultRequest& req, FaultConnection& conn) {
    if (failing.load()) {
      conn.send("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    ServeOptions o;
    o.stallAfter = o.dropAfter = 524288;
    o.stallMs = 20000;
    FaultServer::serve(content, req, conn, o);
  });
  {
    CDownloader d(slow.url("/f"), setup, info, 3);
    ASSERT_EQ(d.downloadInit("", nullptr), EC_SUCCESS);
    d.start();
    ASSERT_TRUE(waitForBytes(d, 3LL * 524288, 10000));
    d.stop();
    slow.releaseStalls();
    qm::log::LogCapture log;
    d.waitForLoop();
    EXPECT_TRUE(log.contains(" Stopping Download,Mission Failed"));
    EXPECT_TRUE(log.contains(" Download Stopped！"));
  }
  const taskinfo::Document partial = readInfo(info);
  ASSERT_EQ(partial.Tasks.size(), 3u);
  for (const auto& s : partial.Tasks) {
    EXPECT_EQ(s.DownloadedPos, s.StartPos + 524288);
    EXPECT_NE(s.TaskStatus, STATUS_FINISHED);
  }
  // A start while the server cannot even give the size makes no plan, and
  // must leave the saved one alone.
  failing.store(true);
  const std::string saved = qmtest::readFile(info);
  {
    CDownloader d(slow.url("/f"), setup, info, 3);
    EXPECT_EQ(d.downloadInit("", nullptr), EC_CONTENT_LENGTH_FAIL);
  }
  EXPECT_EQ(qmtest::readFile(info), saved);
  qmtest::writeFile(www + "f", content);
  qmtest::NginxServer nginx(www);
  // The stored addresses are kept, so point them at nginx.
  std::string text = qmtest::readFile(info);
  for (std::size_t at; (at = text.find(slow.url("/f"))) != std::string::npos;) {
    text.replace(at, slow.url("/f").size(), nginx.url("/f"));
  }
  qmtest::writeFile(info, text);
  qm::log::LogCapture log;
  runToEnd(nginx.url("/f"), 3);
  EXPECT_TRUE(log.contains(" Load tasks from file success!"));
  EXPECT_TRUE(log.contains(") 524288-1048575"));
  EXPECT_FALSE(log.contains(") 0-1048575"));
  EXPECT_EQ(qmtest::readFile(setup), content);
}

TEST_F(Downloader, DroppedAndStalledConnectionsStillGiveTheExactFile) {
  const std::string content = qmtest::patternContent(2 * 1048576 + 999, 3);
  FaultServer server;
  server.on("/drop", [&](const FaultRequest& req, FaultConnection& conn) {
    ServeOptions o;
    if (req.serial % 2 == 1) o.dropAfter = 300000;
    FaultServer::serve(content, req, conn, o);
  });
  server.on("/stall", [&](const FaultRequest& req, FaultConnection& conn) {
    ServeOptions o;
    o.stallAfter = 100000;
    o.stallMs = 1200;
    FaultServer::serve(content, req, conn, o);
  });
  const DownloadInfo dropped = runToEnd(server.url("/drop"), 3);
  EXPECT_EQ(qmtest::readFile(setup), content);
  EXPECT_GT(dropped.requestTimes, 2);
  ::unlink(setup.c_str());
  ::unlink(info.c_str());
  const DownloadInfo stalled = runToEnd(server.url("/stall"), 3);
  EXPECT_EQ(qmtest::readFile(setup), content);
  EXPECT_EQ(stalled.requestTimes, 2);  // a stall under 10 s costs no request
}

TEST_F(Downloader, StreamEndingOneByteShortOfASegmentIsNotCountedComplete) {
  const std::string content = qmtest::patternContent(2 * 1048576 + 10, 4);
  FaultServer server;
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) {
    ServeOptions o;
    if (req.rangeFrom == 0 && server.count("/f") <= 3) o.dropAfter = 1048575;
    FaultServer::serve(content, req, conn, o);
  });
  qm::log::LogCapture log;
  runToEnd(server.url("/f"), 1);
  EXPECT_TRUE(log.contains(") 1048574-1048575"));
  EXPECT_EQ(qmtest::readFile(setup), content);
}

TEST_F(Downloader, AnswersThatAreNotTheRequestedRangeNeverReachTheFile) {
  const std::string content = qmtest::patternContent(3 * 1048576 + 5, 5);
  FaultServer server;
  server.on("/shifted", [&](const FaultRequest& req, FaultConnection& conn) {
    FaultRequest later = req;
    later.rangeFrom = req.rangeFrom + 1;  // 206 from the wrong byte
    FaultServer::serve(content, later, conn);
  });
  server.on("/error", [&](const FaultRequest&, FaultConnection& conn) {
    conn.send("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
  });
  // (A server that ignores Range and answers 200 with the whole file is
  // taken over one connection in order: ServerThatIgnoresRange... below.)
  struct Case {
    const char* path;
    std::int64_t firstSegmentBytes;  // what segment 1 may legitimately get
  } cases[] = {{"/shifted", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ::unlink(setup.c_str());
    ::unlink(info.c_str());
    CDownloader d(server.url(c.path), setup, info, 3);
    ASSERT_EQ(d.downloadInit("", nullptr), EC_SUCCESS);
    d.start();
    for (int i = 0; i < 100 && server.count(c.path) < 12; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    d.stop();
    d.waitForLoop();
    EXPECT_EQ(fileSize(setup), c.firstSegmentBytes);
    if (c.firstSegmentBytes > 0) {
      EXPECT_EQ(qmtest::readFile(setup), content.substr(0, 1048576));
    }
    const taskinfo::Document doc = readInfo(info);
    for (const auto& s : doc.Tasks) {
      if (s.StartPos > 0 || c.firstSegmentBytes == 0) {
        EXPECT_EQ(s.DownloadedPos, s.StartPos);
      }
    }
  }
  // An error answer's length is the error page's, not a size.
  CDownloadTaskManager sizeOnly(server.url("/error"), setup, info);
  CURLcode rc = CURLE_OK;
  EXPECT_EQ(sizeOnly.getContentLength(rc), 0);
  EXPECT_EQ(rc, CURLE_HTTP_RETURNED_ERROR);
}

// A server (or a proxy) that ignores Range answers every ranged request
// with 200 and the whole file. The first such answer is read on as the whole
// body in order (no new request), writing each byte at its place: the result
// is the exact file, also when that connection drops half-way (then one
// request without Range reads past what is already there). A 200 of another
// size is no fallback.
TEST_F(Downloader, ServerThatIgnoresRangeGivesTheExactFileOverOneConnection) {
  const std::string content = qmtest::patternContent(3 * 1048576 + 5, 9);
  const std::string other = qmtest::patternContent(2 * 1048576 + 1, 10);
  const std::string small = content.substr(0, 600000);
  FaultServer server;
  auto ignoreRange = [&](const FaultRequest& req, FaultConnection& conn, const std::string& body, bool drop) {
    FaultRequest plain = req;
    plain.rangeFrom = -1;
    ServeOptions o;
    o.sendBuffer = 65536;
    if (req.method != "HEAD" && req.rangeFrom >= 0 && drop) o.dropAfter = 1048576 + 4321;
    FaultServer::serve(body, plain, conn, o);
  };
  server.on("/whole", [&](const FaultRequest& r, FaultConnection& c) { ignoreRange(r, c, content, false); });
  server.on("/whole-drop", [&](const FaultRequest& r, FaultConnection& c) { ignoreRange(r, c, content, true); });
  server.on("/other-size", [&](const FaultRequest& req, FaultConnection& conn) {
    FaultRequest plain = req;
    plain.rangeFrom = -1;
    FaultServer::serve(req.method == "HEAD" ? content : other, plain, conn);
  });
  server.on("/small", [&](const FaultRequest& req, FaultConnection& conn) {
    FaultRequest plain = req;
    plain.rangeFrom = -1;
    FaultServer::serve(small, plain, conn);
  });
  for (const char* path : {"/whole", "/whole-drop"}) {
    SCOPED_TRACE(path);
    ::unlink(setup.c_str());
    ::unlink(info.c_str());
    runBounded(server.url(path), 3);
    EXPECT_TRUE(qmtest::readFile(setup) == content);
    // One connection reads on past its segment; the other workers' answers
    // are given up at their first bytes, and no range is asked for again.
    std::size_t ranged = 0, readOn = 0, unranged = 0;
    for (const auto& r : server.requests(path)) {
      if (r.method != "GET") continue;
      if (r.rangeFrom < 0) {
        ++unranged;
        continue;
      }
      ++ranged;
      readOn += r.answered > 1048576 ? 1 : 0;
    }
    EXPECT_LE(ranged, 3u);
    EXPECT_EQ(readOn, 1u);
    EXPECT_EQ(unranged, std::string(path) == "/whole" ? 0u : 1u);
    for (const auto& s : readInfo(info).Tasks) EXPECT_EQ(s.TaskStatus, STATUS_FINISHED);
  }

  // A file of one segment, resumed half-way: the whole body is its file too.
  {
    ::unlink(setup.c_str());
    ::unlink(info.c_str());
    CDownloadTaskManager plan(server.url("/small"), setup, info);
    ASSERT_EQ(plan.generateDownloadTask("", nullptr), EC_SUCCESS);
    plan.tasks()[0]->DownloadedPos = 100000;
    plan.tasks()[0]->TaskStatus = STATUS_ATTEMPTED;
    plan.saveTaskInfo();
    qmtest::writeFile(setup, small.substr(0, 100000));
    qm::log::LogCapture log;
    runBounded(server.url("/small"), 3);
    EXPECT_TRUE(log.contains(" Load tasks from file success!"));
    EXPECT_TRUE(qmtest::readFile(setup) == small);
  }

  ::unlink(setup.c_str());
  ::unlink(info.c_str());
  CDownloader d(server.url("/other-size"), setup, info, 3);
  ASSERT_EQ(d.downloadInit("", nullptr), EC_SUCCESS);
  d.start();
  for (int i = 0; i < 100 && server.count("/other-size") < 6; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  d.stop();
  d.waitForLoop();
  // A whole body of another size is another file, from byte 0 too: nothing
  // of it is written or claimed.
  EXPECT_EQ(fileSize(setup), 0);
  for (const auto& s : readInfo(info).Tasks) EXPECT_EQ(s.DownloadedPos, s.StartPos) << s.TaskId;
}

// A server that ignores Range and serves one connection at a time from a
// short backlog (as python's http.server does): ten workers' requests queue
// behind each other and some wait in a retried connect. The loop used to
// wait for all of them before one worker read the body in order (a second
// more than with one worker); now the first whole body is read on at once
// and the other requests are ended.
TEST_F(Downloader, ARangeIgnoringServerOfOneConnectionCostsTenWorkersNoMoreThanOne) {
  const std::string content = qmtest::patternContent(8 * 1048576 + 7, 13);
  FaultServer server(FaultServer::Serving::kOneAtATime);
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) {
    // A few milliseconds per request, as an interpreted server takes: the
    // backlog fills while it works, and later connects are retried.
    if (req.method == "GET") conn.stall(20);
    FaultRequest plain = req;
    plain.rangeFrom = -1;
    FaultServer::serve(content, plain, conn);
  });
  auto timed = [&](int workers) {
    ::unlink(setup.c_str());
    ::unlink(info.c_str());
    qmtest::RecordingSink sink;
    CDownLoadImpl impl;
    impl.setWorkerCount(workers);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(impl.SuperDownloadFile(server.url("/f"), setup, sink), DownloadResult::kComplete);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(qmtest::readFile(setup) == content);
    return took;
  };
  const auto one = timed(1);
  const auto ten = timed(10);
  EXPECT_LT(ten, one + std::chrono::milliseconds(300))
      << "one worker " << std::chrono::duration_cast<std::chrono::milliseconds>(one).count() << " ms, ten "
      << std::chrono::duration_cast<std::chrono::milliseconds>(ten).count() << " ms";
}

// With a validator file (the command-line tool keeps one), a plan is only
// resumed while the server names the same ETag: a file replaced on the
// server between runs (same size) is fetched afresh, never mixed.
TEST_F(Downloader, ChangedRemoteFileOfTheSameSizeIsFetchedAfresh) {
  const std::string oldContent = qmtest::patternContent(3 * 1048576 + 5, 11);
  const std::string newContent = qmtest::patternContent(3 * 1048576 + 5, 12);
  const std::string validatorFile = dir.file("setup.exe.validator");
  qmtest::writeFile(www + "f", oldContent);
  qmtest::NginxServer nginx(www);
  auto run = [&] { runBounded(nginx.url("/f"), 3, validatorFile); };
  run();
  ASSERT_TRUE(qmtest::readFile(setup) == oldContent);
  const std::string firstValidator = qmtest::readFile(validatorFile);
  EXPECT_EQ(firstValidator.front(), '"');  // nginx's strong ETag

  // An earlier run stopped after two segments: the rest is still to fetch.
  taskinfo::Document doc = readInfo(info);
  for (std::size_t i = 2; i < doc.Tasks.size(); ++i) {
    doc.Tasks[i].DownloadedPos = doc.Tasks[i].StartPos;
    doc.Tasks[i].TaskStatus = STATUS_NEW;
  }
  ASSERT_TRUE(taskinfo::writeAtomically(info, taskinfo::format(doc)));
  // The server's file is replaced: same size, a later time, so a new ETag.
  qmtest::writeFile(www + "f", newContent);
  struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 100, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (www + "f").c_str(), times, 0), 0);

  qm::log::LogCapture log;
  run();
  EXPECT_FALSE(log.contains(" Load tasks from file success!"));
  EXPECT_TRUE(qmtest::readFile(setup) == newContent);
  EXPECT_NE(qmtest::readFile(validatorFile), firstValidator);

  // Unchanged, the plan is resumed as before.
  doc = readInfo(info);
  doc.Tasks.back().DownloadedPos = doc.Tasks.back().StartPos;
  doc.Tasks.back().TaskStatus = STATUS_NEW;
  ASSERT_TRUE(taskinfo::writeAtomically(info, taskinfo::format(doc)));
  qm::log::LogCapture again;
  run();
  EXPECT_TRUE(again.contains(" Load tasks from file success!"));
  EXPECT_TRUE(qmtest::readFile(setup) == newContent);
}

TEST_F(Downloader, ServerInTroubleIsNotHammered) {
  const std::string content = qmtest::patternContent(1048576 + 3, 6);
  FaultServer server;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) {
    if (req.method == "GET" && std::chrono::steady_clock::now() < until) {
      conn.send("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 4\r\nConnection: close\r\n\r\nbusy");
      return;
    }
    FaultServer::serve(content, req, conn);
  });
  runToEnd(server.url("/f"), 3);
  EXPECT_EQ(qmtest::readFile(setup), content);
  // Without the pauses three workers make thousands of requests in 1.5 s.
  EXPECT_LT(server.count("/f"), 30);
}

TEST_F(Downloader, PositionsBeyondFourGiB) {
  const std::int64_t size = 4LL * 1024 * 1024 * 1024 + 2LL * 1048576 + 17;
  const std::int64_t tail = size - 3LL * 1048576;  // start of the last two segments' data, roughly
  const std::string data = qmtest::patternContent(static_cast<std::size_t>(size - tail), 7);
  {
    const int fd = ::open((www + "big").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ASSERT_EQ(::pwrite(fd, data.data(), data.size(), tail), static_cast<ssize_t>(data.size()));
    ::close(fd);
  }
  qmtest::NginxServer nginx(www);
  {
    CDownloadTaskManager plan(nginx.url("/big"), setup, info);
    ASSERT_EQ(plan.generateDownloadTask("", nullptr), EC_SUCCESS);
    ASSERT_EQ(plan.tasks().size(), 4098u);
    for (const auto& t : plan.tasks()) {
      if (t->StartPos + 3LL * 1048576 < size) {
        t->DownloadedPos = t->EndPos;
        t->TaskStatus = STATUS_FINISHED;
      }
    }
    plan.saveTaskInfo();
  }
  {
    const int fd = ::open(setup.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }
  qm::log::LogCapture log;
  runToEnd(nginx.url("/big"), 3);
  EXPECT_TRUE(log.contains(" Load tasks from file success!"));
  const int fd = ::open(setup.c_str(), O_RDONLY);
  std::string got(data.size(), '\0');
  ASSERT_EQ(::pread(fd, got.data(), got.size(), tail), static_cast<ssize_t>(got.size()));
  ::close(fd);
  const std::int64_t firstFetched = (size / 1048576 - 2) * 1048576;
  EXPECT_EQ(got.substr(static_cast<std::size_t>(firstFetched - tail)),
            data.substr(static_cast<std::size_t>(firstFetched - tail)));
  EXPECT_EQ(fileSize(setup), size);
}

}  // namespace

namespace {

TEST_F(Downloader, SizeChangedBetweenRunsGivesTheNewFileExactly) {
  std::string content = qmtest::patternContent(3 * 1048576 + 500, 10);
  std::mutex contentMutex;
  FaultServer server;
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) {
    std::string now;
    {
      std::lock_guard lock(contentMutex);
      now = content;
    }
    ServeOptions o;
    o.stallAfter = o.dropAfter = 200000;
    o.stallMs = server.count("/f") > 100 ? 0 : 20000;
    FaultServer::serve(now, req, conn, o);
  });
  {
    CDownloader d(server.url("/f"), setup, info, 3);
    ASSERT_EQ(d.downloadInit("", nullptr), EC_SUCCESS);
    d.start();
    ASSERT_TRUE(waitForBytes(d, 3LL * 200000, 10000));
    d.stop();
    server.releaseStalls();
    d.waitForLoop();
  }
  ASSERT_GT(fileSize(setup), 2 * 1048576);  // the old, longer file's bytes are there
  const std::string shorter = qmtest::patternContent(1048576 + 300, 11);
  {
    std::lock_guard lock(contentMutex);
    content = shorter;
  }
  qmtest::writeFile(www + "f", shorter);
  qmtest::NginxServer nginx(www);
  std::string text = qmtest::readFile(info);
  for (std::size_t at; (at = text.find(server.url("/f"))) != std::string::npos;) {
    text.replace(at, server.url("/f").size(), nginx.url("/f"));
  }
  qmtest::writeFile(info, text);
  qm::log::LogCapture log;
  CDownloader d(nginx.url("/f"), setup, info, 3);
  ASSERT_EQ(d.downloadInit("", nullptr), EC_SUCCESS);
  EXPECT_TRUE(log.contains(" taskinfo file error"));
  d.start();
  d.waitForLoop();
  EXPECT_EQ(qmtest::readFile(setup), shorter);
}

TEST_F(Downloader, RetryAfterIsHonoured) {
  const std::string content = qmtest::patternContent(4000, 12);
  FaultServer server;
  std::mutex timesMutex;
  std::vector<std::chrono::steady_clock::time_point> gets;
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) {
    if (req.method == "GET") {
      std::lock_guard lock(timesMutex);
      gets.push_back(std::chrono::steady_clock::now());
      if (gets.size() == 1) {
        conn.send(
            "HTTP/1.1 429 Too Many Requests\r\nRetry-After: 1\r\nContent-Length: 4\r\nConnection: close\r\n\r\nslow");
        return;
      }
    }
    FaultServer::serve(content, req, conn);
  });
  runToEnd(server.url("/f"), 1);
  EXPECT_EQ(qmtest::readFile(setup), content);
  ASSERT_EQ(gets.size(), 2u);
  EXPECT_GE(gets[1] - gets[0], std::chrono::milliseconds(950));
}

}  // namespace
