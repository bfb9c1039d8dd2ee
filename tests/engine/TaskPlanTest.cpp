// Segment plans and the task-info file against real servers: nginx for
// sizes and redirects, the fault server for answers nginx never gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "FaultServer.h"
#include "NginxServer.h"
#include "RecordingSink.h"
#include "TestSupport.h"
#include "engine/CDownloadTaskManager.h"
#include "log/Log.h"

namespace {

using qmtest::FaultConnection;
using qmtest::FaultRequest;
using qmtest::FaultServer;

// Leaves a hole instead of written data, so the file reports the full size, reads as zeros and
// takes hardly any disk space; that is what makes the case above 5 GiB practical. An ASSERT here
// leaves only this helper, not the test that called it.
void makeSparse(const std::string& path, std::int64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// GoogleTest builds a new fixture for each test, so the fixed names s.exe and s.exe.xml never meet
// leftovers of another test.
class TaskPlan : public ::testing::Test {
 protected:
  qmtest::TempDir dir;
  // Declared after dir because its initializer reads dir.path(); members are initialized in the
  // order of declaration.
  std::string www = dir.path() + "www/";
  void SetUp() override { ASSERT_EQ(::mkdir(www.c_str(), 0755), 0); }
};

// The expected plan is one segment for each full 1048576 bytes, at least one, with the remainder
// added to the last. For 5767168 bytes that gives 5 segments, not 6: the last starts at 4 *
// 1048576 = 4194304 and runs for 1572864 bytes. A file of 1000 bytes still gets one segment.
TEST_F(TaskPlan, SegmentsForSizes) {
  struct Case {
    std::int64_t size;
    std::size_t segments;
    std::int64_t lastStart;
  } cases[] = {{5767168, 5, 4194304},
               {1000, 1, 0},
               {2097152, 2, 1048576},
               {1048576, 1, 0},
               {5LL * 1024 * 1024 * 1024 + 7, 5120, 5119LL * 1048576}};
  for (const Case& c : cases) makeSparse(www + std::to_string(c.size), c.size);
  // The file names are the sizes, so the redirect leads to the 5767168 byte file made above.
  qmtest::NginxServer nginx(www, "location = /moved { return 302 /5767168; }");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    CDownloadTaskManager m(nginx.url("/" + std::to_string(c.size)), dir.file("s.exe"), dir.file("s.exe.xml"));
    qmtest::RecordingSink sink;
    ASSERT_EQ(m.generateDownloadTask("Download", &sink), EC_SUCCESS);
    // The label has one slot for each of the five possible tries; after a success on the first,
    // the other four stay Null.
    EXPECT_EQ(sink.label("GetSize", "Download"), "Success/Null/Null/Null/Null");
    ASSERT_EQ(m.tasks().size(), c.segments);
    EXPECT_EQ(m.TasksCount, static_cast<std::int32_t>(c.segments));
    const DownloadTask& last = *m.tasks().back();
    EXPECT_EQ(last.StartPos, c.lastStart);
    // The last segment ends at the size itself, while the first of several ends at the inclusive
    // offset 1048575. Code that works out lengths from EndPos has to allow for this difference.
    EXPECT_EQ(last.EndPos, c.size);
    EXPECT_EQ(last.TaskId, static_cast<std::int32_t>(c.segments));
    // A lone segment is also the last one and ends at the size, so the inclusive end can be
    // checked only when a second segment follows.
    if (c.segments > 1) {
      EXPECT_EQ(m.tasks()[0]->EndPos, 1048575);
    }
  }
  // A redirect: the size of the target, and segments that carry its address.
  CDownloadTaskManager moved(nginx.url("/moved"), dir.file("s.exe"), dir.file("s.exe.xml"));
  // Planning must also work with no sink to report to.
  ASSERT_EQ(moved.generateDownloadTask("", nullptr), EC_SUCCESS);
  EXPECT_EQ(moved.ContentLength, 5767168);
  EXPECT_EQ(moved.tasks()[0]->RemotePath, nginx.url("/5767168"));
}

TEST_F(TaskPlan, ThreeFailedSizeTriesThenSuccess) {
  FaultServer server;
  const std::string content(3000, 'x');
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) {
    // An empty reply is libcurl's error 52 (CURLE_GOT_NOTHING), which fills the first three slots
    // of the label. The fourth request is served, and the fifth slot stays Null.
    if (req.serial <= 3) return;  // connection closed with no answer
    FaultServer::serve(content, req, conn);
  });
  CDownloadTaskManager m(server.url("/f"), dir.file("s.exe"), dir.file("s.exe.xml"));
  qmtest::RecordingSink sink;
  qm::log::LogCapture log;
  ASSERT_EQ(m.generateDownloadTask("TestSpeedService", &sink), EC_SUCCESS);
  EXPECT_EQ(sink.label("GetSize", "TestSpeedService"), "error:52/error:52/error:52/Success/Null");
  EXPECT_TRUE(log.contains(" GetSize: TestSpeedService, error:52/error:52/error:52/Success/Null"));
}

TEST_F(TaskPlan, NoSizeGivesUpAfterFiveTries) {
  FaultServer server;
  server.on("/nosize", [](const FaultRequest&, FaultConnection& conn) {
    // The transfer itself succeeds, hence error:0 in the label, but without a Content-Length the
    // try still counts as failed.
    conn.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
  });
  CDownloadTaskManager m(server.url("/nosize"), dir.file("s.exe"), dir.file("s.exe.xml"));
  qmtest::RecordingSink sink;
  qm::log::LogCapture log;
  EXPECT_EQ(m.generateDownloadTask("Download", &sink), EC_CONTENT_LENGTH_FAIL);
  EXPECT_EQ(sink.label("GetSize", "Download"), "error:0/error:0/error:0/error:0/error:0");
  EXPECT_TRUE(log.contains(" [Error]: Get ContentLength Fail, tried 5 times"));
  // One request for each try: neither a sixth attempt nor a second request within a try.
  EXPECT_EQ(server.count("/nosize"), 5);
}

TEST_F(TaskPlan, RedirectLoopAndLongHeaderBlockGiveNoSize) {
  FaultServer server;
  server.on("/a", [](const FaultRequest&, FaultConnection& conn) {
    conn.send("HTTP/1.1 302 Found\r\nLocation: /b\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  server.on("/b", [](const FaultRequest&, FaultConnection& conn) {
    conn.send("HTTP/1.1 302 Found\r\nLocation: /a\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  server.on("/padded", [](const FaultRequest&, FaultConnection& conn) {
    // The padding alone is longer than 2000 characters, so Content-Length is sent correctly but
    // comes after the part of the header block that is searched.
    conn.send("HTTP/1.1 200 OK\r\nX-Padding: " + std::string(2100, 'p') +
              "\r\nContent-Length: 4096\r\nConnection: close\r\n\r\n");
  });
  CURLcode rc = CURLE_OK;
  const auto started = std::chrono::steady_clock::now();
  CDownloadTaskManager loop(server.url("/a"), dir.file("s.exe"), dir.file("s.exe.xml"));
  // A size of 0 is how failure is returned; rc carries the reason.
  EXPECT_EQ(loop.getContentLength(rc), 0);
  EXPECT_EQ(rc, CURLE_TOO_MANY_REDIRECTS);
  // The loop has to end through the redirect limit, well before any long timeout could end it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

  CDownloadTaskManager padded(server.url("/padded"), dir.file("s.exe"), dir.file("s.exe.xml"));
  EXPECT_EQ(padded.getContentLength(rc), 0);  // the size lies beyond the 2000 characters kept
}

// "Content-Location:" naming the answer's own address holds "Location:" too,
// yet is no redirect: the size is this answer's.
TEST_F(TaskPlan, ContentLocationOfTheSameAddressIsNoRedirect) {
  FaultServer server;
  for (const std::string path : {"/absolute", "/relative"}) {
    // path is captured by value because the loop variable ends with each pass, while the server
    // keeps the handler.
    server.on(path, [&server, path](const FaultRequest& req, FaultConnection& conn) {
      const std::string named = path == "/absolute" ? server.url(path) : path;
      qmtest::ServeOptions o;
      o.extraHeaders = "Content-Location: " + named + "\r\n";
      FaultServer::serve(std::string(4096, 'c'), req, conn, o);
    });
    SCOPED_TRACE(path);
    CURLcode rc = CURLE_OK;
    CDownloadTaskManager m(server.url(path), dir.file("s.exe"), dir.file("s.exe.xml"));
    EXPECT_EQ(m.getContentLength(rc), 4096);
    EXPECT_EQ(rc, CURLE_OK);
    // Following the header as a redirect would show up as a second request.
    EXPECT_EQ(server.count(path), 1);
  }
}

TEST_F(TaskPlan, TaskInfoFileIsTrustedOnlyWhenItStillFits) {
  // 3145733 bytes make three segments, starting at 0, 1048576 and 2097152; the edits below search
  // for these numbers in the saved file.
  makeSparse(www + "file", 3 * 1048576 + 5);
  qmtest::NginxServer nginx(www);
  const std::string setup = dir.file("s.exe");
  const std::string info = dir.file("s.exe.xml");
  {
    CDownloadTaskManager m(nginx.url("/file"), setup, info);
    ASSERT_EQ(m.generateDownloadTask("", nullptr), EC_SUCCESS);
    m.tasks()[0]->DownloadedPos = 1000;  // claims 1000 bytes of segment 1
    m.saveTaskInfo();
  }
  struct Case {
    const char* name;
    std::int64_t setupSize;  // -1: no setup file
    // Changes the saved text in place. If the searched text is missing, find gives npos and
    // replace throws, so a changed file format cannot turn a case into a silent no-op.
    std::function<void(std::string&)> edit;
    bool trusted;
  } cases[] = {
      {"as saved", 4096, [](std::string&) {}, true},
      {"setup file gone", -1, [](std::string&) {}, false},
      {"setup file shorter than claimed", 10, [](std::string&) {}, false},
      {"size changed", 4096,
       [](std::string& t) { t.replace(t.find("<ContentLength>3145733<"), 23, "<ContentLength>3145734<"); }, false},
      {"gap between segments", 4096,
       [](std::string& t) { t.replace(t.find("<StartPos>1048576<"), 18, "<StartPos>1048577<"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = qmtest::readFile(info);
    const std::string original = text;
    c.edit(text);
    qmtest::writeFile(info, text);
    ::unlink(setup.c_str());
    // Only the length matters for trust: 4096 zero bytes cover the 1000 claimed, 10 do not.
    if (c.setupSize >= 0) makeSparse(setup, c.setupSize);
    CDownloadTaskManager m(nginx.url("/file"), setup, info);
    qm::log::LogCapture log;
    // Loading succeeds either way, since a rejected file leads to a fresh plan. Only the log and
    // the first segment's DownloadedPos, 1000 or 0, tell the two apart.
    ASSERT_EQ(m.loadDownloadTask("", nullptr), EC_SUCCESS);
    EXPECT_EQ(log.contains(" Load tasks from file success!"), c.trusted);
    EXPECT_EQ(log.contains(" taskinfo file error"), !c.trusted);
    EXPECT_EQ(m.tasks()[0]->DownloadedPos.load(), c.trusted ? 1000 : 0);
    EXPECT_EQ(m.tasks().size(), 3u);
    // Puts the saved text back so that each case starts from the same file and the edits do not
    // add up.
    qmtest::writeFile(info, original);
  }
}

}  // namespace
