// The one real-time case of the 10 s request limit: a request that stalls
// longer keeps what arrived, and the next request continues from there.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "FaultServer.h"
#include "TestContent.h"
#include "TestSupport.h"
#include "engine/CDownloader.h"
#include "engine/CLibcurlTool.h"
#include "log/Log.h"

namespace {

TEST(RequestLimit, StallLongerThanTenSecondsEndsTheRequestAndKeepsItsBytes) {
  qmtest::TempDir dir;
  const std::string content = qmtest::patternContent(600000, 8);
  qmtest::FaultServer server;
  server.on("/f", [&](const qmtest::FaultRequest& req, qmtest::FaultConnection& conn) {
    qmtest::ServeOptions o;
    if (req.serial == 2) {  // the first GET (the header request is serial 1)
      o.stallAfter = 200000;
      o.stallMs = 30000;
    }
    qmtest::FaultServer::serve(content, req, conn, o);
  });
  qm::log::LogCapture log;
  const auto started = std::chrono::steady_clock::now();
  {
    CDownloader d(server.url("/f"), dir.file("s.exe"), dir.file("s.exe.xml"), 1);
    ASSERT_EQ(d.downloadInit("", nullptr), EC_SUCCESS);
    d.start();
    d.waitForLoop();
  }
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, std::chrono::milliseconds(9900));
  EXPECT_LT(took, std::chrono::seconds(16));
  EXPECT_TRUE(log.contains(" Curl Time out"));
  EXPECT_TRUE(log.contains(" Request Range: (1, 400000) 200000-600000"));
  EXPECT_EQ(qmtest::readFile(dir.file("s.exe")), content);
}

// A page server that streams without end must not make us hold it all: the
// request stops once the limit has arrived and keeps exactly those bytes.
TEST(RequestLimit, TextRequestStopsReceivingAtItsLimit) {
  constexpr std::int64_t kLimit = 200000;
  constexpr std::int64_t kStream = 256LL * 1024 * 1024;
  const std::string block = qmtest::patternContent(std::size_t{64} * 1024, 3);
  std::atomic<std::int64_t> sent{0};
  qmtest::FaultServer server;
  server.on("/page", [&](const qmtest::FaultRequest&, qmtest::FaultConnection& conn) {
    if (!conn.send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n")) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sent.load() < kStream && std::chrono::steady_clock::now() < until) {
      if (!conn.send(block)) return;
      sent += static_cast<std::int64_t>(block.size());
    }
  });
  CLibcurlTool tool;
  std::string page;
  EXPECT_EQ(tool.httpGetContent(server.url("/page"), 0, kLimit, page), CURLE_OK);
  std::string expected;
  while (static_cast<std::int64_t>(expected.size()) < kLimit) expected += block;
  expected.resize(static_cast<std::size_t>(kLimit));
  EXPECT_EQ(page, expected);
  // What the socket buffers hold beyond the limit, far below the whole stream.
  EXPECT_LT(sent.load(), 32LL * 1024 * 1024);
}

}  // namespace
