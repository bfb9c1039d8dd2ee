// The unattended front end as a real process against the fake maker
// service and collector: the configuration comes from the service, the
// start event is queued, the close event is sent at once (and the queue
// still goes out behind it). The requests the
// fake received are printed, in order, as the run's record.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "FakeServices.h"
#include "TestSupport.h"

extern char** environ;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Runs the program with an argument vector; its exit status, or -1 when it
// had to be killed after the limit.
int runBounded(const std::vector<std::string>& args, std::chrono::seconds limit) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -2;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CliEndToEnd, ConfigurationFromTheServiceThenStartQueuedAndCloseImmediate) {
  qmtest::IsolatedUserFolders folders;
  qmtest::FakeServices fake;
  const std::string dead = "http://127.0.0.1:" + std::to_string(qmtest::closedPort());
  fake.setBody("/downloads/service/softwarelog.txt", fake.base() + "/svc\n");
  fake.setBody("/svc/QueryDownloader",
               "<Downloader><Site_id>106</Site_id><Software_name>Brevio &amp; Co</Software_name>"
               "<Download_url>" +
                   dead + "/brevio_bing_.exe</Download_url></Downloader>");
  fake.setBody("/csv", "success,Norway,a,b,c,Oslo,192.0.2.44");
  fake.setBody("/collect", qmtest::FakeServices::kGifBody);
  qmtest::ScopedEnv env[] = {{"QM_REGISTRY_DIR", folders.registryFolder()},
                             {"QM_SERVICE_LIST_URL", fake.base() + "/downloads/service/softwarelog.txt"},
                             {"QM_SERVICE_FALLBACK_URL", fake.base() + "/svc"},
                             {"QM_LOCATION_URL", fake.base() + "/csv"},
                             {"QM_COLLECT_URL", fake.base() + "/collect"},
                             {"QM_ANALYTICS_PROPERTY_ID", "UA-424242-1"},
                             {"QM_TEST_SPEED_TEST_STEP_MS", "20"},
                             {"DO_NOT_TRACK", std::nullopt}};

  // The product's address answers nothing: the road ends with a download
  // failure (exit code 1).
  ASSERT_EQ(runBounded({QM_CLI_PROGRAM, "--quiet", "--yes", "--install-folder", folders.root().path() + "opt"},
                       std::chrono::seconds(60)),
            1);

  std::printf("requests received by the fake service, in order:\n");
  for (const auto& r : fake.requests()) {
    std::printf("  %s %s%s%s\n", r.method.c_str(), r.target.c_str(), r.body.empty() ? "" : "  body: ", r.body.c_str());
  }
  // The configuration query, as the product configuration asks it.
  const auto queries = fake.requestsTo("/svc/QueryDownloader");
  ASSERT_EQ(queries.size(), 1u);
  std::vector<Fields> hits;
  for (const auto& r : fake.requestsTo("/collect")) hits.push_back(qmtest::formFields(r.body));
  ASSERT_GE(hits.size(), 3u);
  // The queued events (the sender queues its own after identifying the
  // machine; the road's funnel up to the failure) and the immediate one,
  // which goes out at once at the end, ahead of what is still queued then.
  std::vector<std::string> actions;
  actions.reserve(hits.size());
  for (const auto& hit : hits) actions.push_back(qmtest::fieldValue(hit, "ea"));
  for (const char* action : {"Start", "launchDownloader001", "BeginDownload001", "DownloaderFailed", "8.DownFail"}) {
    EXPECT_NE(std::find(actions.begin(), actions.end(), action), actions.end()) << action;
  }
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "Close"), 1);
  for (const auto& hit : hits) {
    EXPECT_EQ(qmtest::fieldValue(hit, "tid"), "UA-424242-1");
    EXPECT_EQ(qmtest::fieldValue(hit, "cd2"), "PPC");
    EXPECT_EQ(qmtest::fieldValue(hit, "cd3"), "Bing");
    EXPECT_EQ(qmtest::fieldValue(hit, "cd4"), "Brevio & Co");
  }
}

}  // namespace
