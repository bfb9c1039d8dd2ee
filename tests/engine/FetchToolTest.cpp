// qm-fetch as users run it: a FILE relative to the working folder, and a
// second run with another URL for the same FILE.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FaultServer.h"
#include "TestContent.h"
#include "TestSupport.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using qmtest::FaultConnection;
using qmtest::FaultRequest;
using qmtest::FaultServer;
using qmtest::ServeOptions;

// Starts qm-fetch ARGS in the folder, standard error into errorFile.
pid_t startFetch(const std::vector<std::string>& args, const std::string& folder, const std::string& errorFile) {
  std::vector<std::string> all = {"qm-fetch"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(all.size() + 1);
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  if (::posix_spawn(&pid, QM_FETCH_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit code of a started qm-fetch; -2 when it did not end in time.
int exitCodeOf(pid_t pid, std::chrono::seconds limit) {
  const std::optional<int> status = qmtest::waitForChild(pid, limit);
  if (!status) return -2;
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
}

int runFetch(const std::vector<std::string>& args, const std::string& folder, const std::string& errorFile) {
  const pid_t pid = startFetch(args, folder, errorFile);
  return pid < 0 ? -1 : exitCodeOf(pid, 60s);
}

bool waitForFile(const std::string& path) {
  for (int i = 0; i < 400; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(25ms);
  }
  return false;
}

class FetchTool : public ::testing::Test {
 protected:
  qmtest::TempDir dir;
  std::string errors = dir.file("stderr.txt");
};

// The free space of "out/" used to be unknown, and unknown was "no room".
TEST_F(FetchTool, ARelativeFileDownloadsLikeAnAbsoluteOne) {
  const std::string content = qmtest::patternContent(2 * 1048576 + 17, 41);
  FaultServer server;
  server.on("/f", [&](const FaultRequest& req, FaultConnection& conn) { FaultServer::serve(content, req, conn); });
  ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
  EXPECT_EQ(runFetch({server.url("/f"), "out/f.bin"}, dir.path(), errors), 0) << qmtest::readFile(errors);
  EXPECT_TRUE(qmtest::readFile(dir.file("out/f.bin")) == content);
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/f.bin.xml")));
}

// Interrupted while fetching A, then started with B for the same FILE: the
// stored plan (A's) used to be resumed, every range asked of A, and the
// run ended 0 with A's bytes.
TEST_F(FetchTool, ATaskInfoFileMadeForAnotherAddressIsNotResumed) {
  const std::string a = qmtest::patternContent(3 * 1048576 + 5, 42);
  const std::string b = qmtest::patternContent(a.size(), 43);
  std::atomic<bool> slow{true};
  FaultServer server;
  server.on("/a", [&](const FaultRequest& req, FaultConnection& conn) {
    ServeOptions o;
    if (slow) {
      o.stallAfter = 100000;
      o.stallMs = 20000;
    }
    FaultServer::serve(a, req, conn, o);
  });
  server.on("/b", [&](const FaultRequest& req, FaultConnection& conn) { FaultServer::serve(b, req, conn); });
  const std::string out = dir.file("out.bin");
  const pid_t first = startFetch({server.url("/a"), out}, dir.path(), errors);
  ASSERT_GT(first, 0);
  ASSERT_TRUE(waitForFile(out + ".xml"));
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(::kill(first, SIGINT), 0);
  EXPECT_EQ(exitCodeOf(first, 10s), 130);
  slow = false;
  server.releaseStalls();
  const std::size_t askedOfA = server.requests("/a").size();

  EXPECT_EQ(runFetch({server.url("/b"), out}, dir.path(), errors), 0);
  EXPECT_TRUE(qmtest::readFile(out) == b);
  EXPECT_EQ(server.requests("/a").size(), askedOfA);
  const std::string said = qmtest::readFile(errors);
  EXPECT_NE(said.find("qm-fetch: " + out + ".xml was made for another address (" + server.url("/a") +
                      "); downloading afresh"),
            std::string::npos)
      << said;
}

}  // namespace
