// The one real-time case of the 10 s request limit: a request that stalls
// longer keeps what arrived, and the next request continues from there.
#include <gtest/gtest.h>

#include <chrono>

#include "FaultServer.h"
#include "TestContent.h"
#include "TestSupport.h"
#include "engine/CDownloader.h"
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

}  // namespace
