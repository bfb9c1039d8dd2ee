// The lock of a download folder: one holder at a time, within a process and
// across processes, let go when the holder ends however it ends, and never
// taken through a link.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "TestSupport.h"
#include "platform/FileLock.h"

namespace {

using platform::FileLock;

TEST(FileLock, OneHolderAtATimeWithinAProcess) {
  qmtest::TempDir dir;
  const std::string path = dir.file("run.lock");
  {
    FileLock first(path);
    ASSERT_TRUE(first.held());
    FileLock second(path);
    EXPECT_EQ(second.state(), FileLock::State::Busy);
    EXPECT_EQ(second.holder(), ::getpid());
  }
  FileLock again(path);  // the first has gone
  EXPECT_TRUE(again.held());
}

// A holder killed outright leaves no stale lock behind.
TEST(FileLock, AnotherProcessHoldsItUntilItIsKilled) {
  qmtest::TempDir dir;
  const std::string path = dir.file("run.lock");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    FileLock held(path);
    const char state = held.held() ? 'h' : 'f';
    if (::write(ready[1], &state, 1) != 1) ::_exit(2);
    ::pause();  // until killed
    ::_exit(0);
  }
  ::close(ready[1]);
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(state, 'h');
  {
    FileLock mine(path);
    EXPECT_EQ(mine.state(), FileLock::State::Busy);
    EXPECT_EQ(mine.holder(), child);
  }
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  ASSERT_TRUE(qmtest::waitForChild(child, std::chrono::seconds(10)).has_value());
  FileLock after(path);
  EXPECT_TRUE(after.held());
}

TEST(FileLock, NeverThroughALink) {
  qmtest::TempDir dir;
  qmtest::writeFile(dir.file("target"), "someone's file");
  ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("run.lock").c_str()), 0);
  FileLock lock(dir.file("run.lock"));
  EXPECT_EQ(lock.state(), FileLock::State::Failed);
  EXPECT_EQ(qmtest::readFile(dir.file("target")), "someone's file");
  FileLock nowhere(dir.file("missing/run.lock"));
  EXPECT_EQ(nowhere.state(), FileLock::State::Failed);
}

}  // namespace
