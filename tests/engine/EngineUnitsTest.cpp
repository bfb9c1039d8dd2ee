// Pure parts of the engine: header text, task-info text, segment lists,
// address tests, the moving rate and the back-off steps.
#include <gtest/gtest.h>

#include <vector>

#include "engine/CDownLoadImpl.h"
#include "engine/CLibcurlTool.h"
#include "engine/CMovingRate.h"
#include "engine/CSlowLine.h"
#include "engine/CTaskManager.h"
#include "engine/HeaderText.h"
#include "engine/TaskInfoFile.h"
#include "engine/TransferLimits.h"
#include "log/Log.h"
#include "platform/Network.h"

namespace {

// A total in Content-Range outranks Content-Length: the second row gives 4294967296, not 10, and
// also shows that sizes past 32 bits survive. Without a total the answer is 0, and the slash in
// the following Server line must not be taken for one, which would give 1. Leading spaces are
// skipped and reading stops at the first character that is no digit, so "   12abc" gives 12.
TEST(HeaderText, SizeFromHeaderText) {
  struct Case {
    const char* text;
    std::int64_t size;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 5767168\r\n\r\n", 5767168},
      {"HTTP/1.1 206 Partial\r\nContent-Length: 10\r\nContent-Range: bytes 0-9/4294967296\r\n\r\n", 4294967296LL},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-9\r\nServer: x/1\r\n\r\n", 0},
      {"HTTP/1.1 200 OK\r\nContent-Length:   12abc\r\n", 12},
      {"HTTP/1.1 200 OK\r\nContent-Length: \r\n", 0},
      {"HTTP/1.1 200 OK\r\ncontent-length: 99\r\n", 0},  // the designed search is case-sensitive
      {"", 0},
      {"Content-Length:", 0},
  };
  // The text is streamed into the message so that a failure names its row; the other rows still
  // run.
  for (const Case& c : cases) EXPECT_EQ(headertext::contentLength(c.text), c.size) << c.text;
}

// Tells two outcomes apart: no such header gives an empty optional, while a header whose value is
// missing or not ended by a line break gives an empty string. Callers have to check for both
// before using the address.
TEST(HeaderText, RedirectTarget) {
  EXPECT_FALSE(headertext::location("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n"));
  EXPECT_EQ(*headertext::location("HTTP/1.1 302 Found\r\nLocation: http://h/x\r\n\r\n"), "http://h/x");
  // The name also matches inside a longer header name, so Content-Location yields its value here.
  EXPECT_EQ(*headertext::location("HTTP/1.1 200 OK\r\nContent-Location: /y\r\n\r\n"), "/y");
  // Cut off by the 2000-character limit: no usable address.
  EXPECT_EQ(*headertext::location("HTTP/1.1 302 Found\r\nLocation: http://h/x"), "");
  EXPECT_EQ(*headertext::location("Location:"), "");
}

// Two adjoining segments for the layout and read-back tests. The first has DownloadedPos at its
// EndPos, the second still at its StartPos. The ampersand in the address exercises escaping, and
// the non-zero RequestTimes of 3 lets the read-back test prove that the value is dropped. The
// records are filled by position, so reordering the fields of the struct changes their meaning.
taskinfo::Document sampleDocument() {
  taskinfo::Document doc;
  doc.TasksCount = 2;
  doc.ContentLength = 2097152;
  doc.DownloadTime = 1234;
  doc.Tasks.push_back({0, 1048575, 1048575, "http://h/a&b", "/tmp/s.exe", 1, 1, 3});
  doc.Tasks.push_back({1048576, 2097152, 1048576, "http://h/a&b", "/tmp/s.exe", 2, 2, 0});
  return doc;
}

// Compares the whole text, so element order, indentation, the &amp; escape and the final line
// break are all part of the format.
TEST(TaskInfoFile, ExactLayout) {
  const std::string expected =
      "<TaskInfo>\n"
      "    <TasksCount>2</TasksCount>\n"
      "    <ContentLength>2097152</ContentLength>\n"
      "    <DownloadTime>1234</DownloadTime>\n"
      "    <Task>\n"
      "        <StartPos>0</StartPos>\n"
      "        <EndPos>1048575</EndPos>\n"
      "        <DownloadedPos>1048575</DownloadedPos>\n"
      "        <RemotePath>http://h/a&amp;b</RemotePath>\n"
      "        <LocalPath>/tmp/s.exe</LocalPath>\n"
      "        <TaskStatus>1</TaskStatus>\n"
      "        <TaskId>1</TaskId>\n"
      "        <RequestTimes>3</RequestTimes>\n"
      "    </Task>\n"
      "    <Task>\n"
      "        <StartPos>1048576</StartPos>\n"
      "        <EndPos>2097152</EndPos>\n"
      "        <DownloadedPos>1048576</DownloadedPos>\n"
      "        <RemotePath>http://h/a&amp;b</RemotePath>\n"
      "        <LocalPath>/tmp/s.exe</LocalPath>\n"
      "        <TaskStatus>2</TaskStatus>\n"
      "        <TaskId>2</TaskId>\n"
      "        <RequestTimes>0</RequestTimes>\n"
      "    </Task>\n"
      "</TaskInfo>\n";
  EXPECT_EQ(taskinfo::format(sampleDocument()), expected);
}

TEST(TaskInfoFile, ReadsBackWithLfOrCrLf) {
  std::string text = taskinfo::format(sampleDocument());
  std::string crlf;
  for (char ch : text) {
    // The CR goes in before its LF is copied, turning each line end into CR LF.
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  for (const std::string& t : {text, crlf}) {
    // A fresh document for each pass, so the CR LF text cannot pass on values left by the LF one.
    taskinfo::Document doc;
    ASSERT_TRUE(taskinfo::parse(t, doc));
    EXPECT_EQ(doc.TasksCount, 2);
    EXPECT_EQ(doc.ContentLength, 2097152);
    EXPECT_EQ(doc.DownloadTime, 1234);
    // Fatal on mismatch, because the lines below index both records.
    ASSERT_EQ(doc.Tasks.size(), 2u);
    EXPECT_EQ(doc.Tasks[0].RemotePath, "http://h/a&b");
    EXPECT_EQ(doc.Tasks[0].RequestTimes, 0);  // never carried over
    EXPECT_EQ(doc.Tasks[1].EndPos, 2097152);
    EXPECT_EQ(doc.Tasks[1].TaskStatus, 2);
  }
}

TEST(TaskInfoFile, ToleratesOddDocuments) {
  taskinfo::Document doc;
  EXPECT_FALSE(taskinfo::parse("not xml <", doc));
  EXPECT_FALSE(taskinfo::parse("", doc));
  ASSERT_TRUE(
      taskinfo::parse("<Other><TasksCount>x</TasksCount><TasksCount>7</TasksCount><ContentLength>9"
                      "</ContentLength><ContentLength>zz</ContentLength><Unknown/><Task><TaskId>4</TaskId>"
                      "</Task></Other>",
                      doc));
  EXPECT_EQ(doc.TasksCount, 7);
  EXPECT_EQ(doc.ContentLength, 9);
  ASSERT_EQ(doc.Tasks.size(), 1u);
  EXPECT_EQ(doc.Tasks[0].TaskId, 4);
  EXPECT_EQ(doc.Tasks[0].StartPos, 0);
}

// Tasks 1, 2 and 3 are added with 2 already finished, so the manager hands out 3, then 1, then
// null. The manager owns the tasks once they are added; a and b are only borrowed pointers.
TEST(TaskManager, HandsOutLastFirstAndRequeuesAttempted) {
  CTaskManager m;
  for (int id = 1; id <= 3; ++id) {
    auto t = std::make_unique<DownloadTask>();
    t->TaskId = id;
    t->TaskStatus = id == 2 ? STATUS_FINISHED : STATUS_NEW;
    m.addTask(std::move(t));
  }
  EXPECT_TRUE(m.hasUnfinishedTasks());
  DownloadTask* a = m.getNextTask();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->TaskId, 3);
  EXPECT_EQ(a->TaskStatus.load(), STATUS_DISPATCHED);
  DownloadTask* b = m.getNextTask();
  EXPECT_EQ(b->TaskId, 1);
  EXPECT_EQ(m.getNextTask(), nullptr);
  // Plays the worker that tried the task and gave it back; b keeps STATUS_DISPATCHED, so
  // requeueing has to leave it alone.
  a->TaskStatus = STATUS_ATTEMPTED;
  m.requeueTasks();  // b stays: still in a worker's hands
  EXPECT_TRUE(m.hasWaitingTasks());
  EXPECT_EQ(m.getNextTask(), a);
  // With all three tasks finished, requeueing must not bring any of them back.
  a->TaskStatus = STATUS_FINISHED;
  b->TaskStatus = STATUS_FINISHED;
  m.requeueTasks();
  EXPECT_FALSE(m.hasUnfinishedTasks());
  m.clearTasks();
  EXPECT_TRUE(m.tasks().empty());
}

TEST(Addresses, CdnAndLoopback) {
  EXPECT_TRUE(CDownLoadImpl::isCdnAddress("https://dl.example/x.exe"));
  EXPECT_TRUE(CDownLoadImpl::isCdnAddress("https://a.cdn.example/x.exe"));
  EXPECT_TRUE(CDownLoadImpl::isCdnAddress("http://127.0.0.1:8/dl.bin"));
  // Differs from the first address only in the case of the host, so the match is case-sensitive.
  EXPECT_FALSE(CDownLoadImpl::isCdnAddress("https://DL.example/x.exe"));
  EXPECT_TRUE(platform::isLoopbackUrl("http://127.0.0.1:8080/x"));
  EXPECT_TRUE(platform::isLoopbackUrl("http://localhost/x"));
  EXPECT_TRUE(platform::isLoopbackUrl("http://[::1]:80/x"));
  // The loopback address must be the whole host: neither a longer name that starts with it nor a
  // path that contains it counts.
  EXPECT_FALSE(platform::isLoopbackUrl("http://127.0.0.1.example/x"));
  EXPECT_FALSE(platform::isLoopbackUrl("http://example/127.0.0.1"));
}

// Both codes return 1, so only the log tells them apart: 28 has a text of its own, 47 falls
// through to the general text with its number. The capture has to exist before the calls.
TEST(LibcurlTool, UnknownCodeLogsItsNumber) {
  qm::log::LogCapture log;
  EXPECT_EQ(CLibcurlTool::figureError(47), 1);
  EXPECT_EQ(CLibcurlTool::figureError(28), 1);
  EXPECT_TRUE(log.contains(" Curl Else Error: 47"));
  EXPECT_TRUE(log.contains(" Curl Time out"));
}

// If-Range takes only a strong ETag (a weak one or a date lets a server
// answer a range with the whole body); only the last answer of a redirect
// chain names the file.
TEST(HeaderText, StrongEtagOfTheLastAnswer) {
  const struct {
    const char* text;
    const char* etag;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nETag: \"5f-3a\"\r\nLast-Modified: Tue, 15 Dec 2026 10:00:00 GMT\r\n\r\n", "\"5f-3a\""},
      {"HTTP/1.1 200 OK\r\netag: W/\"weak\"\r\nlast-modified: Tue, 15 Dec 2026 10:00:00 GMT\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nLast-Modified: Tue, 15 Dec 2026 10:00:00 GMT\r\n\r\n", ""},
      {"HTTP/1.1 302 Found\r\nETag: \"first\"\r\nLocation: /b\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nX-ETag: \"no\"\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nETag: unquoted\r\n\r\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(headertext::strongEtag(c.text), c.etag) << c.text;
}

TEST(HeaderText, EntityTagsAndEncodings) {
  EXPECT_EQ(headertext::entityTag("W/\"a\""), "W/\"a\"");
  EXPECT_EQ(headertext::entityTag("\"a\""), "\"a\"");
  EXPECT_EQ(headertext::entityTag("W/a"), "");
  EXPECT_EQ(headertext::entityTag("Tue, 15 Dec 2026 10:00:00 GMT"), "");
  // A server weakens the tag of a file it has just written: the same file.
  EXPECT_TRUE(headertext::sameOpaqueTag("W/\"a\"", "\"a\""));
  EXPECT_FALSE(headertext::sameOpaqueTag("\"a\"", "\"b\""));
  EXPECT_FALSE(headertext::sameOpaqueTag("", "\"a\""));
  for (const char* coding : {"gzip", "x-gzip", "br", "deflate, gzip"}) {
    EXPECT_TRUE(headertext::isTransformingEncoding(coding)) << coding;
  }
  for (const char* coding : {"", " ", "identity", "Identity"}) {
    EXPECT_FALSE(headertext::isTransformingEncoding(coding)) << coding;
  }
  EXPECT_EQ(headertext::lastValue("HTTP/1.1 200 OK\r\nContent-Encoding:  gzip \r\n\r\n", "content-encoding"), "gzip");
}

// The displayed speed is the rate over the last five seconds: steady at a
// steady rate whatever the size of the writes, never nothing while bytes
// keep arriving, and gone only once a whole window brought none.
TEST(MovingRate, SpeedOverAMovingWindow) {
  CMovingRate rate(5000);
  std::int64_t bytes = 0;
  // 50 KiB/s delivered as 25 KiB every half second.
  for (std::uint64_t t = 0; t <= 20000; t += 20) {
    if (t % 500 == 0 && t > 0) bytes += 25LL * 1024;
    rate.sample(t, bytes);
    // Within a tenth once the window is full; near it from the first second.
    const double r = rate.bytesPerSecond(1000);
    if (t >= 5000) {
      ASSERT_GT(r, 45 * 1024.0) << t;
      ASSERT_LT(r, 56 * 1024.0) << t;
    } else if (t >= 1000) {
      ASSERT_GT(r, 30 * 1024.0) << t;
      ASSERT_LT(r, 80 * 1024.0) << t;
    } else {
      ASSERT_EQ(r, 0.0) << t;
    }
  }
  EXPECT_GE(rate.coveredMs(), 5000u);
  EXPECT_LT(rate.coveredMs(), 5500u);
  const std::string shown = speedText(rate.bytesPerSecond(1000));
  EXPECT_EQ(shown.substr(shown.size() - 4), "KB/s") << shown;
  // A stall: the speed sinks but stays until the window is empty of bytes.
  rate.sample(23000, bytes);
  EXPECT_GT(rate.bytesPerSecond(1000), 0.0);
  rate.sample(26000, bytes);
  EXPECT_EQ(rate.bytesPerSecond(1000), 0.0);
  EXPECT_EQ(rate.bytesMoved(), 0);
}

TEST(MovingRate, Texts) {
  const struct {
    double rate;
    const char* text;
  } speeds[] = {{0, ""},         {0.01, "0.1B/s"},        {3.5, "3.5B/s"},
                {800, "800B/s"}, {10 * 1024, "10.0KB/s"}, {3.25 * 1048576, "3.2MB/s"}};
  for (const auto& c : speeds) EXPECT_EQ(speedText(c.rate), c.text) << c.rate;
  EXPECT_EQ(remainingText(0, 100), "");
  EXPECT_EQ(remainingText(100, 0), "");
  EXPECT_EQ(remainingText(85LL * 1024, 1024), "01:25");
  EXPECT_EQ(remainingText(3 * 3600 + 61, 1), "3:01:01");
}

// Reads are spaced out only on a line slow over a whole window: a fast
// answer whose first read brought one packet late is never paused (it used to
// wait 100 ms for nothing, the tail of every fast download), a stall is not a
// slow line, and a line that speeds up is read at once again.
TEST(SlowLine, JudgedOverWholeWindows) {
  struct Look {
    std::uint64_t ms;
    std::int64_t bytes;
    bool slow;
  };
  const std::uint64_t w = limits::kSlowJudgeMs;
  const std::int64_t slowWindow = limits::kCoalesceBelowBytesPerSecond * static_cast<std::int64_t>(w) / 1000 / 2;
  const struct {
    const char* name;
    std::vector<Look> looks;
  } cases[] = {
      {"one small early read, then the rest at once",
       {{10, 2048, false}, {12, std::int64_t{300} * 1024, false}, {15, 1048576, false}}},
      {"a slow line, judged after its first window",
       {{w / 2, slowWindow / 2, false}, {w, slowWindow, true}, {w + 50, slowWindow + 10, true}}},
      {"a stall brings nothing to gather", {{w, 0, false}, {2 * w, 0, false}}},
      {"slow, then fast again",
       {{w, slowWindow, true}, {2 * w - 1, 20 * slowWindow, true}, {2 * w, 20 * slowWindow, false}}},
  };
  for (const auto& c : cases) {
    CSlowLine line;
    line.begin(0);
    for (const Look& look : c.looks)
      EXPECT_EQ(line.slow(look.ms, look.bytes), look.slow) << c.name << " at " << look.ms;
  }
}

// Requests that keep ending short wait longer each time, up to the cap.
TEST(Backoff, GrowsToItsCap) {
  EXPECT_EQ(limits::backoffMs(0), 0);
  EXPECT_EQ(limits::backoffMs(1), limits::kFirstBackoffMs);
  EXPECT_EQ(limits::backoffMs(2), 2 * limits::kFirstBackoffMs);
  EXPECT_EQ(limits::backoffMs(6), 32 * limits::kFirstBackoffMs);
  EXPECT_EQ(limits::backoffMs(7), limits::kMaxBackoffMs);
  EXPECT_EQ(limits::backoffMs(1000), limits::kMaxBackoffMs);
}

}  // namespace
