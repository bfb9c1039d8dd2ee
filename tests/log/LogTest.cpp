#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "SkinConfiguration.h"
#include "TestSupport.h"
#include "config/LoadProductConfiguration.h"
#include "config/ProductLog.h"
#include "log/Log.h"
#include "platform/Diagnostics.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace {

// Splits at each line feed, so a raw line break inside a message would show up as an extra entry.
// The line feed at the end of the file adds none.
std::vector<std::string> fileLines(const std::string& path) {
  std::istringstream in(qmtest::readFile(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Log, LinesFromManyThreadsKeepTheFormatAndAreValidUtf8) {
  qmtest::TempDir dir;
  qm::log::configure(dir.file("test.log"), false);
  constexpr int kThreads = 4, kLines = 200;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i)
        QMLOG << " Caption: " << t << "/" << i
              << " bad\xff"
                 "byte";
    });
  }
  for (auto& t : threads) t.join();
  qm::log::flush();

  const std::regex format(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}--\[Thread\]\(\d+\)  Caption: \d/\d+ bad\xEF\xBF\xBDbyte)");
  const auto lines = fileLines(dir.file("test.log"));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  for (const std::string& line : lines) {
    ASSERT_TRUE(platform::isValidUtf8(line)) << line;
    ASSERT_TRUE(std::regex_match(line, format)) << line;
  }
}

TEST(Log, OutsideTextCannotSplitALine) {
  qmtest::TempDir dir;
  qm::log::configure(dir.file("test.log"), false);
  QMLOG << " Software_name: "
        << "Brevio\n2026-01-01 00:00:00,000--[Thread](1)  Cmd Finished, nWaitSeconds: 0\r\x1b[2J";
  qm::log::flush();
  const auto lines = fileLines(dir.file("test.log"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" Software_name: Brevio\\x0a2026-01-01 00:00:00,000--[Thread](1)  Cmd Finished, "
                          "nWaitSeconds: 0\\x0d\\x1b[2J"),
            std::string::npos)
      << lines[0];
}

TEST(Log, ProductLogGoesIntoTheDownloadFolder) {
  qmtest::IsolatedUserFolders folders;
  CMapLabelSource labels = qmtest::stagedConfigurationLabels();
  labels.set("Download_url", "http://127.0.0.1/files/x_y.exe");
  const StartupLabels ids = readStartupLabels(labels);
  const auto config = loadProductConfiguration(labels, ids, makeUnreachableServiceClient);

  const std::string path = configureProductLog(*config, false);
  EXPECT_EQ(path, folders.tempFolder() + "x_y/x_y1.0.0.0.exe.log");
  logStartupLines(*config, ids, "2.5.0.1");
  platform::diagnostic(" from the platform layer");
  qm::log::flush();

  const auto lines = fileLines(path);
  ASSERT_GE(lines.size(), 19u);
  EXPECT_NE(lines[0].find("--[Thread]("), std::string::npos);
  EXPECT_NE(lines[0].find(")  Downloader version: 2.5.0.1"), std::string::npos);
  EXPECT_NE(lines[1].find(" Request For Product Config -- [Downloader Id]: 170 [Site Id]: 123 [Language Id]: 1033"),
            std::string::npos);
  EXPECT_NE(lines[2].find(" Configure Load From File! "), std::string::npos);
  EXPECT_NE(lines.back().find(" from the platform layer"), std::string::npos);
}

// Lines logged before the log is set up (a missing label, a refused
// configuration answer) reach the product log, in order, before the later
// ones, and not standard output in the library's default format. The log
// is configured once per process and the other tests here configure it, so
// the check runs in a fresh run of this program, chosen by an environment
// variable that names its folder.
TEST(Log, LinesBeforeTheSetUpAreWrittenIntoTheLogInOrder) {
  if (const char* folder = std::getenv("QM_LOG_EARLY_CHILD")) {
    const std::string dir = folder;
    const int out = ::open((dir + "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    QMLOG << " [Missing Label]: Md5";
    QMLOG << " Configure answer refused, too large";
    qm::log::configure(dir + "early.log", false);
    QMLOG << " Downloader version: 1";
    qm::log::flush();
    (void)std::fflush(stdout);  // the parent finds a line that did not get out missing
    _exit(0);
  }
  qmtest::TempDir dir;
  platform::SpawnOptions options;
  options.extraEnvironment.push_back("QM_LOG_EARLY_CHILD=" + dir.path());
  auto child = platform::ChildProcess::start(
      platform::ownProgramPath(), {"log_test", "--gtest_filter=Log.LinesBeforeTheSetUpAreWrittenIntoTheLogInOrder"},
      options);
  ASSERT_TRUE(child);
  ASSERT_EQ(child->wait(std::chrono::seconds(20)), platform::ChildProcess::WaitResult::Exited);
  ASSERT_EQ(child->exitCode(), 0);
  const auto lines = fileLines(dir.file("early.log"));
  ASSERT_EQ(lines.size(), 3u);
  const char* expected[] = {")  [Missing Label]: Md5", ")  Configure answer refused, too large",
                            ")  Downloader version: 1"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NE(lines[i].find("--[Thread]("), std::string::npos) << lines[i];
    EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
  }
  // The child's standard output holds the test framework's lines only.
  EXPECT_EQ(qmtest::readFile(dir.file("stdout")).find("Missing Label"), std::string::npos);
}

// The crash handler writes the library's crash report into the log before
// the process ends.
TEST(Log, CrashIsLoggedBeforeTheProcessEnds) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers own the fatal signals";
#endif
  qmtest::TempDir dir;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    qm::log::configure(dir.file("crash.log"), false);
    QMLOG << " about to crash";
    (void)std::raise(SIGSEGV);  // the crash handler ends the child; the exit below is never reached
    _exit(0);
  }
  const std::optional<int> status = qmtest::waitForChild(child, std::chrono::seconds(20));
  ASSERT_TRUE(status) << "the crashing child did not end within 20 s";
  EXPECT_TRUE(WIFSIGNALED(*status));
  const std::string text = qmtest::readFile(dir.file("crash.log"));
  EXPECT_NE(text.find(" about to crash"), std::string::npos);
  EXPECT_NE(text.find("SIGSEGV"), std::string::npos) << text;
}

}  // namespace
