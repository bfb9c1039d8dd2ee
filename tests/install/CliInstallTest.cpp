// qm-downloader-cli end to end: the fake maker service gives the product
// configuration, the download page publishes a direct link to the signed
// test product on a local file server, the collector receives the funnel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "FakeServices.h"
#include "FaultServer.h"
#include "TestPki.h"
#include "TestSupport.h"
#include "platform/EmbeddedSignature.h"
#include "platform/Process.h"

namespace {

namespace fs = std::filesystem;

std::string fieldValue(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& key) {
  for (const auto& [k, v] : fields) {
    if (k == key) return v;
  }
  return {};
}

// The maker's service, the download page and the file server of a signed
// test product, and the settings that point the CLI at them.
struct CliWorld {
  qmtest::IsolatedUserFolders folders;
  qmtest::TestPki pki{folders.root().path()};
  std::string bytes;
  qmtest::FaultServer files;
  qmtest::FakeServices fake;
  std::vector<std::unique_ptr<qmtest::ScopedEnv>> env;

  explicit CliWorld(const std::string& softwareName = "Brevio Video Editor") {
    const std::string signedSetup = folders.root().path() + "setup.exe";
    fs::copy_file(std::string(QM_TESTPRODUCT_DIR) + "brevio_setup", signedSetup);
    EXPECT_EQ(platform::EmbeddedSignature::sign(signedSetup, signedSetup, pki.signerKey, pki.signerCert), "");
    bytes = qmtest::readFile(signedSetup);
    const std::string md5 = qmtest::md5Hex(bytes);

    files.on("/p/brevio_video_editor_setup.exe",
             [this](const qmtest::FaultRequest& req, qmtest::FaultConnection& conn) {
               qmtest::FaultServer::serve(bytes, req, conn);
             });
    const std::string dead = "http://127.0.0.1:" + std::to_string(qmtest::closedPort());
    fake.setBody("/downloads/service/softwarelog.txt", fake.base() + "/svc\n");
    fake.setBody("/svc/QueryDownloader",
                 "<Downloader><Site_id>106</Site_id><Downloader_type>3</Downloader_type>"
                 "<Software_name>" + softwareName + "</Software_name><Software_version>1.0.0.0</Software_version>"
                 "<Process_name>BrevioVideoEditor.exe</Process_name><Md5>" +
                     md5 + "</Md5><Download_url>" + dead +
                     "/brevio_video_editor_setup.exe</Download_url><Cnet_download_url>" + fake.base() +
                     "/page</Cnet_download_url></Downloader>");
    fake.setBody("/page",
                 "<html><a data-dl-url='" + files.url("/p/brevio_video_editor_setup.exe") + "'>get</a></html>");
    fake.setBody("/csv", "success,Norway,a,b,c,Oslo,192.0.2.44");
    fake.setBody("/collect", qmtest::FakeServices::kGifBody);
    const std::pair<const char*, std::optional<std::string>> settings[] = {
        {"QM_REGISTRY_DIR", folders.registryFolder()},
        {"QM_SERVICE_LIST_URL", fake.base() + "/downloads/service/softwarelog.txt"},
        {"QM_SERVICE_FALLBACK_URL", fake.base() + "/svc"},
        {"QM_LOCATION_URL", fake.base() + "/csv"},
        {"QM_COLLECT_URL", fake.base() + "/collect"},
        {"QM_ALERT_URL", fake.base() + "/alert"},
        {"QM_ANALYTICS_PROPERTY_ID", "UA-424242-1"},
        {"QM_SIGNATURE_TRUST_STORE", pki.caCert},
        {"QM_TEST_SPEED_TEST_STEP_MS", "20"},
        {"QM_TEST_SETUP_PASS_MS", "5"},
        {"DO_NOT_TRACK", std::nullopt}};
    for (const auto& [name, value] : settings) env.push_back(std::make_unique<qmtest::ScopedEnv>(name, value));
  }

  const qmtest::TempDir& root() const { return folders.root(); }

  platform::CapturedRun runCli(const std::string& installFolder, bool quiet = true) {
    std::vector<std::string> args = {"qm-downloader-cli", "--yes",           "--language",
                                     "de",                "--install-folder", installFolder};
    if (quiet) args.insert(args.begin() + 1, "--quiet");
    return platform::runCaptured(QM_CLI_PROGRAM, args, std::chrono::seconds(60));
  }

  std::vector<std::string> collectedActions() {
    std::vector<std::string> actions;
    for (const auto& r : fake.requestsTo("/collect")) actions.push_back(fieldValue(qmtest::formFields(r.body), "ea"));
    return actions;
  }
};

TEST(CliInstall, PageLinkWinsTheSpeedTestAndTheProductInstalls) {
  CliWorld world;
  qmtest::FakeServices& fake = world.fake;
  const std::string opt = world.root().path() + "opt";
  const auto run = world.runCli(opt);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::exists(opt + "/Brevio Video Editor/BrevioVideoEditor.exe")) << run.output;

  std::vector<std::string> actions;
  std::string urlUsed;
  for (const auto& r : fake.requestsTo("/collect")) {
    const auto fields = qmtest::formFields(r.body);
    actions.push_back(fieldValue(fields, "ea"));
    if (fieldValue(fields, "ea") == "UrlUsed") urlUsed = fieldValue(fields, "el");
  }
  // The page link is the second candidate and the only one that answers.
  EXPECT_EQ(urlUsed, "2");
  const std::vector<std::string> funnel = {"BeginDownload001",
                                           "UrlUsed",
                                           "3.Downloading...",
                                           "DownloadSuccess001",
                                           "BeginInstall001",
                                           "4.DownFinsh",
                                           "5.ProgramInstall",
                                           "InstallFinish001",
                                           "6.ProgramFinsh",
                                           "InstalllProgramTime",
                                           "Close"};
  std::vector<std::string> seen;
  for (const auto& a : actions) {
    if (std::find(funnel.begin(), funnel.end(), a) != funnel.end()) seen.push_back(a);
  }
  EXPECT_EQ(seen, funnel);
  EXPECT_TRUE(fake.requestsTo("/alert/api/exception/send").empty());
}

// A product name from the service with terminal escapes (window title,
// clear screen), a bell and a line break that forges a log line: the
// terminal and the log show them as visible escapes, and every log line
// stays one line.
TEST(CliInstall, ControlCharactersFromTheServiceNeverReachTheTerminalOrSplitTheLog) {
  const std::string forged = "\n2026-01-01 00:00:00,000--[Thread](1)  Cmd Finished, nWaitSeconds: 0";
  CliWorld world("Brevio \x1b]0;owned\x07Video\x1b[2J\x1b[31m Editor\xc2\x9b" + forged);
  const auto run = world.runCli(world.root().path() + "opt", false);
  ASSERT_TRUE(run.started);
  for (const char c : {'\x1b', '\x07'}) EXPECT_EQ(run.output.find(c), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("\xc2\x9b"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Brevio \\x1b]0;owned\\x07Video"), std::string::npos) << run.output;
  // The forged line break is shown as an escape: no line begins with the forged date.
  EXPECT_EQ(run.output.find("\n2026-01-01 00:00:00,000--[Thread]"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\\x0a2026-01-01 00:00:00,000--[Thread](1)  Cmd Finished"), std::string::npos)
      << run.output;
}

// The checks the window runs before an install guard the CLI too: a refusal
// shows its message, downloads nothing and ends with 5.
TEST(CliInstall, ARefusingCheckBeforeTheInstallDownloadsNothing) {
  CliWorld world;
  // The product runs when any program runs under its file name.
  const std::string product = world.root().path() + "BrevioVideoEditor.exe";
  fs::copy_file("/bin/sleep", product);
  ASSERT_TRUE(platform::makeFileExecutable(product));
  // No folder can be made below a plain file.
  const std::string plainFile = world.root().path() + "plain";
  qmtest::writeFile(plainFile, "x");
  struct Case {
    const char* name;
    std::string folder;
    bool productRuns;
    const char* message;
  } cases[] = {{"product running", world.root().path() + "opt", true, "[message 3]"},
               {"folder cannot be made", plainFile + "/opt", false, "[message 4]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<platform::ChildProcess> running;
    if (c.productRuns) {
      running = platform::ChildProcess::start(product, {"BrevioVideoEditor.exe", "30"});
      ASSERT_TRUE(running);
    }
    const auto run = world.runCli(c.folder);
    if (running) running->kill();
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 5) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("outcome: 5, install not started"), std::string::npos) << run.output;
    const std::vector<std::string> actions = world.collectedActions();
    EXPECT_EQ(std::find(actions.begin(), actions.end(), "BeginDownload001"), actions.end());
  }
  EXPECT_EQ(world.files.count("/p/brevio_video_editor_setup.exe"), 0);
  EXPECT_FALSE(fs::exists(world.root().path() + "opt"));
}

}  // namespace
