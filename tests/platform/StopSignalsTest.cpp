// Ctrl-C and SIGTERM reach the program's stop callback instead of ending it,
// and the exit code says which came. Each case runs in a child process, the
// way a program uses it: first thing in a fresh process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "TestSupport.h"
#include "platform/StopSignals.h"

namespace {

TEST(StopSignals, ASignalAsksToStopAndGivesTheShellsExitCode) {
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      std::atomic<int> seen{0};
      platform::StopSignals signals([&](int s) { seen = s; });
      if (!signals.active()) ::_exit(2);
      const char go = 'g';
      if (::write(ready[1], &go, 1) != 1) ::_exit(3);
      // The program keeps running until it has wound down: bounded here.
      for (int i = 0; i < 1000 && seen == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ::_exit(seen == signalNumber ? signals.exitCode() : 4);
    }
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(::kill(child, signalNumber), 0);
    const auto status = qmtest::waitForChild(child, std::chrono::seconds(20));
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by a signal instead of leaving itself";
    EXPECT_EQ(WEXITSTATUS(*status), 128 + signalNumber);
  }
}

}  // namespace
