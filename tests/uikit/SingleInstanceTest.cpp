#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../support/TestSupport.h"
#include "ChildProcess.h"

using namespace std::chrono_literals;

namespace {

// Two real processes, no D-Bus session: the second start raises the first
// one's window and exits with 0; the first one hears of it and raises the
// window the user should see (the open box rather than its owner).
struct RaiseCase {
  const char* mode;
  const char* raised;
};

class SingleInstance : public ::testing::TestWithParam<RaiseCase> {};

INSTANTIATE_TEST_SUITE_P(Windows, SingleInstance,
                         ::testing::Values(RaiseCase{"instance", "raise-requested: PROBE_UI_Frame"},
                                           RaiseCase{"instance-box", "raise-requested: PROBE_BOX_UI_Frame"}));

TEST_P(SingleInstance, SecondStartRaisesTheFirstAndExitsZero) {
  const RaiseCase c = GetParam();
  qmtest::TempDir runtime;
  chmod(runtime.path().c_str(), 0700);
  const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime.path(), "DBUS_SESSION_BUS_ADDRESS", "DISPLAY",
                                        "WAYLAND_DISPLAY"};
  uikittest::ChildProcess first({QM_UIKIT_PROBE, c.mode}, env);
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(first.waitForOutput("first: ready", 10s)) << first.output();

  uikittest::ChildProcess second({QM_UIKIT_PROBE, "instance"}, env);
  ASSERT_TRUE(second.started());
  EXPECT_EQ(second.wait(10s), 0);
  EXPECT_TRUE(second.waitForOutput("second: raised the first", 1s)) << second.output();

  EXPECT_TRUE(first.waitForOutput(c.raised, 10s)) << first.output();
  EXPECT_EQ(first.wait(10s), 0);

  // The first one is gone: the next start is first again (its socket was removed).
  uikittest::ChildProcess third({QM_UIKIT_PROBE, "instance"}, env);
  EXPECT_TRUE(third.waitForOutput("first: ready", 10s)) << third.output();
}

}  // namespace
