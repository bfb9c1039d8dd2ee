#include <gtest/gtest.h>

#include "FakeServices.h"
#include "TestSupport.h"
#include "log/Log.h"
#include "telemetry/ExceptionReport.h"

namespace {

TEST(ExceptionReport, BodyNamesTheFailedChecksAndTheConfigurationOrigin) {
  // The two flags select the "MD5" and "Hash" parts, and the second argument becomes the number
  // after "Cfg".
  EXPECT_EQ(ExceptionReportBody(170, 1, true, true), "pid=170&type=2&exception_code=MD5_Hash_Check_Fail_Cfg1");
  EXPECT_EQ(ExceptionReportBody(170, 1, true, false), "pid=170&type=2&exception_code=MD5_Check_Fail_Cfg1");
  EXPECT_EQ(ExceptionReportBody(170, 2, false, true), "pid=170&type=2&exception_code=Hash_Check_Fail_Cfg2");
}

TEST(ExceptionReport, PostedAsAFormAndLogged) {
  qmtest::FakeServices alert;
  alert.setBody("/api/exception/send", "{\"ok\":1}");
  qmtest::ScopedSetting url("alert_url", alert.base());
  qm::log::LogCapture log;

  EXPECT_EQ(SendExceptionReport(170, 1, true, true), 0);
  const auto posts = alert.requestsTo("/api/exception/send");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].method, "POST");
  EXPECT_EQ(posts[0].body, "pid=170&type=2&exception_code=MD5_Hash_Check_Fail_Cfg1");
  EXPECT_EQ(posts[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_TRUE(
      log.contains(" Send error report: pid=170&type=2&exception_code=MD5_Hash_Check_Fail_Cfg1, "
                   "response is {\"ok\":1}, return 0"));
}

TEST(ExceptionReport, UnreachableServiceShowsOnlyInTheLog) {
  qmtest::ScopedSetting url("alert_url", "http://127.0.0.1:" + std::to_string(qmtest::closedPort()));
  qm::log::LogCapture log;
  EXPECT_EQ(SendExceptionReport(170, 2, false, true), 7);  // could not connect
  // Without a reply the response part of the log line stays empty.
  EXPECT_TRUE(log.contains(", response is , return 7"));
}

TEST(ExceptionReport, NotSentWhenTheUserAsksForNoTracking) {
  qmtest::FakeServices alert;
  qmtest::ScopedSetting url("alert_url", alert.base());
  qmtest::ScopedEnv dnt("DO_NOT_TRACK", "1");
  SendExceptionReport(170, 1, true, false);
  // The service is running and the address is valid, so only the variable can explain that no
  // request came.
  EXPECT_EQ(alert.countTo("/api/exception/send"), 0u);
}

}  // namespace
