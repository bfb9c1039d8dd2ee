// Starting, waiting for and listing real processes; disk space; the web
// address opener; the systemd stop with a systemctl stand-in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "TestSupport.h"
#include "platform/DiskSpace.h"
#include "platform/Process.h"
#include "platform/ProcessList.h"
#include "platform/ServiceControl.h"
#include "platform/UrlOpener.h"

namespace {

using namespace std::chrono_literals;
using platform::ChildProcess;

const std::string kProgramDir = QM_TESTPRODUCT_DIR;
const std::string kProduct = kProgramDir + "BrevioVideoEditor.exe";

TEST(Process, ArgumentsReachTheProgramVerbatimWithoutAShell) {
  qmtest::TempDir dir;
  platform::SpawnOptions options;
  options.workingFolder = dir.path();
  options.extraEnvironment = {"QM_TESTPRODUCT_RECORD=" + dir.file("ran.txt")};
  // The arguments after the first would come out changed if a shell or a split at spaces came
  // between, and the empty one would be lost.
  const std::vector<std::string> args = {
      "BrevioVideoEditor.exe", "a b", "\"quoted\"", "x; touch pwned", "$(id)", "*", ""};
  int error = -1;
  auto child = ChildProcess::start(kProduct, args, options, &error);
  ASSERT_TRUE(child) << error;
  EXPECT_EQ(error, 0);
  ASSERT_EQ(child->wait(10s), ChildProcess::WaitResult::Exited);
  EXPECT_EQ(child->exitCode(), 0);
  const std::string line = qmtest::readFile(dir.file("ran.txt"));
  std::string cwd = dir.path();
  // dir.path() ends with a slash, and the folder a process reports for itself does not.
  cwd.pop_back();
  EXPECT_NE(line.find(" cwd=" + cwd + " "), std::string::npos) << line;
  EXPECT_NE(line.find("args=[a b][\"quoted\"][x; touch pwned][$(id)][*][]\n"), std::string::npos) << line;
  EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
}

TEST(Process, StartFailuresGiveTheSystemError) {
  qmtest::TempDir dir;
  qmtest::writeFile(dir.file("plain.txt"), "not a program");
  // A folder of nullopt means none was asked for, while an empty string is a folder that cannot be
  // entered and must fail the start. The system error has to come back from start() itself, not as
  // an exit code of the child.
  const struct {
    std::string program;
    std::optional<std::string> folder;
    int error;
  } cases[] = {
      {dir.file("missing"), std::nullopt, ENOENT},
      {dir.file("plain.txt"), std::nullopt, EACCES},
      {kProduct, std::string(""), ENOENT},
      {kProduct, dir.file("no-such-folder"), ENOENT},
  };
  for (const auto& c : cases) {
    platform::SpawnOptions options;
    options.workingFolder = c.folder;
    int error = 0;
    EXPECT_FALSE(ChildProcess::start(c.program, {"x"}, options, &error)) << c.program;
    EXPECT_EQ(error, c.error) << c.program;
  }
}

TEST(Process, RunBitIsGivenBeforeTheStart) {
  qmtest::TempDir dir;
  const std::string copy = dir.file("setup.exe");
  std::filesystem::copy_file(kProgramDir + "brevio_setup_fail", copy);
  ::chmod(copy.c_str(), 0600);
  int error = 0;
  EXPECT_FALSE(ChildProcess::start(copy, {"setup.exe"}, {}, &error));
  EXPECT_EQ(error, EACCES);

  platform::SpawnOptions options;
  options.makeExecutable = true;
  auto child = ChildProcess::start(copy, {"setup.exe"}, options, &error);
  ASSERT_TRUE(child) << error;
  ASSERT_EQ(child->wait(10s), ChildProcess::WaitResult::Exited);
  EXPECT_EQ(child->exitCode(), 3);
  struct stat st {};
  ::stat(copy.c_str(), &st);
  // 0600 became 0700: the owner's run bit alone was added.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Process, WaitTimesOutAndKillEnds) {
  platform::SpawnOptions options;
  options.extraEnvironment = {"QM_TESTPRODUCT_HANG_MS=20000"};
  auto child = ChildProcess::start(kProgramDir + "brevio_setup_hang", {"setup"}, options);
  ASSERT_TRUE(child);
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(child->wait(150ms), ChildProcess::WaitResult::TimedOut);
  const auto waited = std::chrono::steady_clock::now() - begin;
  EXPECT_GE(waited, 140ms);
  EXPECT_LT(waited, 5s);
  EXPECT_TRUE(child->running());
  EXPECT_TRUE(child->kill());
  // Must hold straight after kill(), so it is not enough for kill() to send the signal; the end of
  // the child has to be seen too.
  EXPECT_FALSE(child->running());
  // 128 + 9 = 137, the shell's way of showing death by a signal.
  EXPECT_EQ(child->exitCode(), 128 + SIGKILL);
}

TEST(Process, RunCapturedReadsOutputAndBoundsTheRun) {
  const platform::CapturedRun echo = platform::runCaptured("/bin/echo", {"echo", "hello", "world"}, 10s);
  EXPECT_TRUE(echo.started);
  EXPECT_EQ(echo.exitCode, 0);
  EXPECT_EQ(echo.output, "hello world\n");

  // echo writes eleven bytes, ten digits and a newline; the limit of four keeps the first four and
  // the rest is dropped.
  const platform::CapturedRun capped = platform::runCaptured("/bin/echo", {"echo", "0123456789"}, 10s, 4);
  EXPECT_EQ(capped.output, "0123");

  const auto begin = std::chrono::steady_clock::now();
  const platform::CapturedRun slow = platform::runCaptured("/bin/sleep", {"sleep", "30"}, 200ms);
  EXPECT_TRUE(slow.timedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);

  const platform::CapturedRun missing = platform::runCaptured("/no/such/program", {"x"}, 1s);
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.startError, ENOENT);
}

TEST(ProcessList, FindsAProcessByItsExecutableName) {
  qmtest::TempDir dir;
  // The pid keeps the name apart from that of another test run. With a five-digit pid the name has
  // 16 characters, more than the 15 the kernel keeps as a process's short name, so a lookup by
  // that would miss it.
  const std::string name = "QmProbe" + std::to_string(::getpid()) + ".exe";
  std::filesystem::copy_file("/bin/sleep", dir.file(name));
  auto child = ChildProcess::start(dir.file(name), {"renamed-first-argument", "30"});
  ASSERT_TRUE(child);
  const auto list = platform::listProcesses();
  ASSERT_TRUE(list);
  bool found = false;
  for (const auto& p : *list) {
    if (p.pid == child->pid()) {
      found = true;
      // The exe link wins over the first argument.
      EXPECT_EQ(p.exeName, name);
    }
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(platform::processExeName(::getpid()), "platform_process_test");
  child->kill();
}

TEST(DiskSpace, MeasuresTheNearestExistingAncestor) {
  qmtest::TempDir dir;
  const auto here = platform::availableDiskBytes(dir.path());
  const auto below = platform::availableDiskBytes(dir.path() + "not/yet/created/");
  ASSERT_TRUE(here);
  ASSERT_TRUE(below);
  // Taking the smaller from the larger avoids a wrapped result with unsigned sizes. Free space can
  // change between the two readings, hence the allowance of 64 MiB.
  const auto diff = *here > *below ? *here - *below : *below - *here;
  EXPECT_LT(diff, 64u << 20);
  EXPECT_TRUE(platform::availableDiskBytes("/"));
  EXPECT_FALSE(platform::availableDiskBytes(""));
  EXPECT_FALSE(platform::availableDiskBytes("relative/folder"));
}

TEST(UrlOpener, OnlyWebAddressesAreOpened) {
  // The refused rows include text an opener could take for an option, such as -h, and addresses
  // without a host or with a space or line break in them.
  const struct {
    const char* url;
    bool web;
  } cases[] = {
      {"http://127.0.0.1/page", true},
      {"https://www.brevio.example/x?y=1#z", true},
      {"HTTPS://www.brevio.example/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://host/file", false},
      {"-h", false},
      {"http://", false},
      {"http:///path", false},
      {"http://host/a b", false},
      {"http://host/\n--help", false},
      {"/usr/bin/xterm", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::isWebAddress(c.url), c.web) << c.url;

  qmtest::TempDir dir;
  qmtest::ScopedSetting opener("url_opener", kProduct);
  qmtest::ScopedEnv record("QM_TESTPRODUCT_RECORD", dir.file("opened.txt"));
  EXPECT_FALSE(platform::openWebAddress("file:///etc/passwd"));
  EXPECT_FALSE(platform::openWebAddress("--version"));
  ASSERT_TRUE(platform::openWebAddress("https://www.brevio.example/thanks"));
  // The opener is a process of its own and may still be running when openWebAddress() returns, so
  // the record has to be waited for.
  const std::string line = qmtest::waitForFileContent(dir.file("opened.txt"));
  EXPECT_NE(line.find("args=[https://www.brevio.example/thanks]\n"), std::string::npos) << line;
  EXPECT_EQ(line.find("passwd"), std::string::npos);
}

class ServiceControlTest : public ::testing::Test {
 protected:
  void state(const std::string& unit, const std::string& file, const std::string& text) {
    qmtest::writeFile(dir_.file(unit + "." + file), text);
  }
  std::string calls() { return qmtest::readFile(dir_.file("calls.log")); }

  // Must be declared before fakeDir_, which takes its path.
  qmtest::TempDir dir_;
  qmtest::ScopedEnv fakeDir_{"QM_FAKE_SYSTEMCTL_DIR", dir_.path()};
  qmtest::ScopedSetting systemctl_{"systemctl_path", QM_FAKE_SYSTEMCTL};
  qmtest::ScopedSetting poll_{"service_poll_ms", "5"};
};

TEST_F(ServiceControlTest, StatusTable) {
  state("Running.service", "state", "active");
  state("Stopped.service", "state", "inactive");
  state("Stubborn.service", "state", "active");
  state("Stubborn.service", "refuse", "1");
  state("Slow.service", "state", "active");
  state("Slow.service", "countdown", "3");
  // Slow shows the polling: after the stop, three "show" calls still report deactivating while the
  // countdown goes from 3 to 0, and the fourth reports inactive. Names with a path or a leading
  // dash are expected as not found, and the log check below shows that the path never reached
  // systemctl.
  const struct {
    const char* name;
    std::int32_t status;
  } cases[] = {
      {"Running", platform::kServiceStopped},  {"Stopped", platform::kServiceStopped},
      {"Missing", platform::kServiceNotFound}, {"Stubborn", platform::kServiceStopRefused},
      {"Slow", platform::kServiceStopped},     {"../../etc/x", platform::kServiceNotFound},
      {"--force", platform::kServiceNotFound}, {"", platform::kServiceNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::stopService(c.name), c.status) << c.name;
  EXPECT_NE(calls().find("[stop] [--no-block] [--] [Running.service]"), std::string::npos) << calls();
  // A unit that is already inactive gets no stop: its "show" line must not be followed by a "stop"
  // line.
  EXPECT_EQ(calls().find("Stopped.service]\n[stop"), std::string::npos);
  EXPECT_EQ(calls().find("etc"), std::string::npos);
}

TEST_F(ServiceControlTest, TheWaitForStoppedIsBounded) {
  state("Hung.service", "state", "active");
  // At one poll every 5 ms the countdown would last about 5,000 seconds, so the 200 ms limit is
  // what ends the wait.
  state("Hung.service", "countdown", "1000000");
  qmtest::ScopedSetting limit("service_stop_timeout_ms", "200");
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::stopService("Hung"), platform::kServiceStopTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
}

TEST_F(ServiceControlTest, ManagerNotAvailable) {
  qmtest::writeFile(dir_.file("down"), "1");
  EXPECT_EQ(platform::stopService("Running"), platform::kServiceManagerUnavailable);
  // The other way to have no manager: the program itself is missing. It must give the same status
  // as one that does not answer.
  qmtest::ScopedSetting missing("systemctl_path", dir_.file("no-systemctl"));
  EXPECT_EQ(platform::stopService("Running"), platform::kServiceManagerUnavailable);
}

}  // namespace
