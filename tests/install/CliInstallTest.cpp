// qm-downloader-cli end to end: the fake maker service gives the product
// configuration, the download page publishes a direct link to the signed
// test product on a local file server, the collector receives the funnel.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "FakeServices.h"
#include "FaultServer.h"
#include "HostileServer.h"
#include "TestPki.h"
#include "TestSupport.h"
#include "platform/EmbeddedSignature.h"
#include "platform/Process.h"
#include "platform/ProcessList.h"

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

  explicit CliWorld(const std::string& softwareName = "Brevio Video Editor",
                    const std::string& product = "brevio_setup",
                    const std::string& processName = "BrevioVideoEditor.exe") {
    const std::string signedSetup = folders.root().path() + "setup.exe";
    fs::copy_file(std::string(QM_TESTPRODUCT_DIR) + product, signedSetup);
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
                 "<Software_name>" +
                     softwareName +
                     "</Software_name><Software_version>1.0.0.0</Software_version>"
                     "<Process_name>" +
                     processName + "</Process_name><Md5>" + md5 + "</Md5><Download_url>" + dead +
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

  // Standard output in output, standard error apart in errors.
  struct CliRun : platform::CapturedRun {
    std::string errors;
  };

  CliRun runCli(const std::string& installFolder, bool verbose = false, const std::string& program = QM_CLI_PROGRAM,
                std::vector<std::string> languageArgs = {"--language", "de"}) {
    std::vector<std::string> args = {"--yes"};
    if (verbose) args.push_back("--verbose");
    args.insert(args.end(), languageArgs.begin(), languageArgs.end());
    args.insert(args.end(), {"--install-folder", installFolder});
    return runSplit(program, args);
  }

  CliRun runSplit(const std::string& program, const std::vector<std::string>& args) {
    const std::string errorFile = root().path() + "stderr.txt";
    std::vector<std::string> shell = {"sh", "-c", "f=$1; shift; exec \"$@\" 2>\"$f\"", "sh", errorFile, program};
    shell.insert(shell.end(), args.begin(), args.end());
    CliRun run;
    static_cast<platform::CapturedRun&>(run) = platform::runCaptured("/bin/sh", shell, std::chrono::seconds(60));
    run.errors = qmtest::readFile(errorFile);
    return run;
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
  const std::vector<std::string> funnel = {
      "BeginDownload001", "UrlUsed",          "3.Downloading...", "DownloadSuccess001", "BeginInstall001",
      "4.DownFinsh",      "5.ProgramInstall", "InstallFinish001", "6.ProgramFinsh",     "InstalllProgramTime"};
  std::vector<std::string> seen;
  for (const auto& a : actions) {
    if (std::find(funnel.begin(), funnel.end(), a) != funnel.end()) seen.push_back(a);
  }
  EXPECT_EQ(seen, funnel);
  // "Close" goes out at once when the run ends, ahead of what is still queued.
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "Close"), 1);
  EXPECT_TRUE(fake.requestsTo("/alert/api/exception/send").empty());
}

// A product name from the service with terminal escapes (window title,
// clear screen), a bell and a line break that forges a log line: the
// terminal and the log show them as visible escapes, and every log line
// stays one line.
TEST(CliInstall, ControlCharactersFromTheServiceNeverReachTheTerminalOrSplitTheLog) {
  const std::string forged = "\n2026-01-01 00:00:00,000--[Thread](1)  Cmd Finished, nWaitSeconds: 0";
  CliWorld world("Brevio \x1b]0;owned\x07Video\x1b[2J\x1b[31m Editor\xc2\x9b" + forged);
  const auto run = world.runCli(world.root().path() + "opt", true);
  ASSERT_TRUE(run.started);
  for (const char c : {'\x1b', '\x07'}) EXPECT_EQ(run.output.find(c), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("\xc2\x9b"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Brevio \\x1b]0;owned\\x07Video"), std::string::npos) << run.output;
  // The forged line break is shown as an escape: no line begins with the forged date.
  EXPECT_EQ(run.output.find("\n2026-01-01 00:00:00,000--[Thread]"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\\x0a2026-01-01 00:00:00,000--[Thread](1)  Cmd Finished"), std::string::npos)
      << run.output;
}

// Without a private temporary folder (TMPDIR and the cache folder are open
// to everyone) nothing is downloaded: the run ends with 5, and the terminal
// says that the installation failed instead of ending without a word.
TEST(CliInstall, NoPrivateFolderForTheDownloadEndsWithAFailureThatIsShown) {
  CliWorld world;
  const std::string open = world.root().path() + "open/";
  fs::create_directories(open + "cache");
  for (const std::string& folder : {open, open + "cache"}) fs::permissions(folder, fs::perms::all);
  qmtest::ScopedEnv tmp("TMPDIR", open);
  qmtest::ScopedEnv cache("XDG_CACHE_HOME", open + "cache");
  const auto run = world.runCli(world.root().path() + "opt");
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 5) << run.output << run.errors;
  EXPECT_NE(run.errors.find("Die Installation ist fehlgeschlagen"), std::string::npos) << run.errors;
  EXPECT_TRUE(fs::is_empty(open + "cache"));
  EXPECT_EQ(world.files.count("/p/brevio_video_editor_setup.exe"), 0);
}

// A product name from the service with a right-to-left override and an
// isolate: shown as escapes on the terminal, and no file or folder the run
// makes carries either (the install folder and the setup log are named
// after the product).
// NOLINTBEGIN(misc-misleading-bidirectional): the overrides are written as escapes, for the run to meet them
TEST(CliInstall, FormatCharactersFromTheServiceAreShownEscapedAndNameNoFile) {
  CliWorld world("Brevio Editor \xE2\x80\xAEgnp.exe\xE2\x81\xA7");
  const auto run = world.runCli(world.root().path() + "opt", true);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  for (const std::string& shown : {run.output, run.errors}) {
    EXPECT_EQ(shown.find("\xE2\x80\xAE"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\xE2\x81\xA7"), std::string::npos) << shown;
  }
  EXPECT_NE(run.output.find("Brevio Editor \\u202egnp.exe\\u2067"), std::string::npos) << run.output;
  int names = 0;
  for (const auto& entry : fs::recursive_directory_iterator(world.root().path())) {
    const std::string name = entry.path().filename().string();
    ++names;
    EXPECT_EQ(name.find("\xE2\x80\xAE"), std::string::npos) << entry.path();
    EXPECT_EQ(name.find("\xE2\x81\xA7"), std::string::npos) << entry.path();
  }
  EXPECT_TRUE(fs::is_directory(world.root().path() + "opt/Brevio Editor _gnp.exe_"));
  EXPECT_GT(names, 10);
}
// NOLINTEND(misc-misleading-bidirectional)

// The checks the window runs before an install guard the CLI too: a refusal
// shows its message, downloads nothing and ends with 5.
TEST(CliInstall, ARefusingCheckBeforeTheInstallDownloadsNothing) {
  // The product runs when any program runs under its file name: a name of
  // this test's own, so that installers of other tests beside it go on.
  const std::string processName = "QmBrevio" + std::to_string(::getpid()) + ".exe";
  CliWorld world("Brevio Video Editor", "brevio_setup", processName);
  const std::string product = world.root().path() + processName;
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
  } cases[] = {{"product running", world.root().path() + "opt", true,
                "Brevio Video Editor wird gerade ausgeführt. Bitte schließen Sie das Programm"},
               {"folder cannot be made", plainFile + "/opt", false,
                "Der ausgewählte Installationspfad ist ungültig. Bitte wählen Sie einen anderen aus."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<platform::ChildProcess> running;
    if (c.productRuns) {
      running = platform::ChildProcess::start(product, {processName, "30"});
      ASSERT_TRUE(running);
    }
    const auto run = world.runCli(c.folder);
    if (running) running->kill();
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 5) << run.output << run.errors;
    // The refusal is a failure: standard error, in German, the log's place
    // after it; nothing on standard output.
    EXPECT_EQ(run.errors.rfind(c.message, 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find("\nProtokolldatei: "), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
    const std::vector<std::string> actions = world.collectedActions();
    EXPECT_EQ(std::find(actions.begin(), actions.end(), "BeginDownload001"), actions.end());
  }
  EXPECT_EQ(world.files.count("/p/brevio_video_editor_setup.exe"), 0);
  EXPECT_FALSE(fs::exists(world.root().path() + "opt"));
}

// The collector sees the window's funnel: the start-up events in their
// order, the Install click, then the road's events. The once-per-machine
// events go out on the first run only.
TEST(CliInstall, TheCollectorReceivesTheDesignedFunnel) {
  CliWorld world;
  qmtest::ScopedEnv locale("LC_ALL", "en_US.UTF-8");
  const std::string opt = world.root().path() + "opt";
  const auto first = world.runCli(opt);
  ASSERT_TRUE(first.started);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  // Samples of the engine's speed depend on the machine's pace, and the
  // sender thread reports its own launch whenever it has identified the
  // machine: counted apart.
  int launches = 0;
  // "Close" goes out at once when the run ends, ahead of what is still
  // queued then: counted apart too.
  int closes = 0;
  const auto funnel = [&] {
    launches = 0;
    closes = 0;
    std::vector<std::string> seen;
    for (const auto& r : world.fake.requestsTo("/collect")) {
      const auto fields = qmtest::formFields(r.body);
      const std::string category = fieldValue(fields, "ec");
      const std::string action = fieldValue(fields, "ea");
      if (action == "launchDownloader001") {
        ++launches;
        continue;
      }
      if (category == "CrashRate" && action == "Close") {
        ++closes;
        continue;
      }
      if (category == "GetSize" || category == "DownloadSpeed" || action == "NoDownloadSpeed" ||
          action == "TotalRequestTimes" || action == "DownloadRateMin" || action == "DownloadRateMax") {
        continue;
      }
      std::string label = fieldValue(fields, "el");
      if (category == "DownloadTime" || action == "InstalllProgramTime" || action == "SysOS" ||
          action == "SysLanguage") {
        label = "*";
      }
      std::string event = category;
      event.append("|").append(action).append("|").append(label);
      seen.push_back(std::move(event));
    }
    return seen;
  };
  const std::vector<std::string> startup = {
      "CrashRate|Start|",
      "PC|SysOS|*",
      "PC|SysLanguage|*",
      "PC|SysScreenResolution|0*0",
      "Download|1.Launch|",
      "DownloaderInfo00|Country|America",
      "DownloaderInfo00|LanguageSetting|ChangeLanguageToEnglish",
      "DownloaderInfo00|LanguageSetting|ChangeLanguageToGerman",
  };
  const std::vector<std::string> install = {
      "DownloaderInfo00|ClickInstall001|",
      "Download|2.DownStart|",
      "Other|ImprovementPlan|Enable",
      "Other|SetLanguage|German",
      "Other|SetPath|",
      "DownloaderInfo|BeginDownload001|",
      "DownloaderInfo|UrlUsed|2",
      "Download|3.Downloading...|First",
      "DownloadTime|Server|*",
      "DownloaderInfo00|DownloadSuccess001|",
      "DownloaderInfo|BeginInstall001|",
      "Download|4.DownFinsh|First",
      "Download|5.ProgramInstall|First",
      "DownloaderInfo00|InstallFinish001|",
      "Download|6.ProgramFinsh|First",
      "DownloaderInfo00|InstalllProgramTime|*",
  };
  std::vector<std::string> expected = startup;
  expected.insert(expected.end(), install.begin(), install.end());
  EXPECT_EQ(funnel(), expected);
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(closes, 1);

  // The same machine again: no "PC" events.
  world.fake.clearRequests();
  const auto second = world.runCli(opt);
  ASSERT_EQ(second.exitCode, 0) << second.output;
  const std::vector<std::string> again = funnel();
  EXPECT_EQ(std::count_if(again.begin(), again.end(), [](const std::string& e) { return e.rfind("PC|", 0) == 0; }), 0);
  EXPECT_EQ(again.size(), expected.size() - 3);
  EXPECT_EQ(launches, 1);
}

// Ctrl-C during the speed test and SIGTERM while the setup runs: the CLI
// ends within moments of the signal with 130 or 143, shows no failure, and a
// setup already running is left to finish.
TEST(CliInstall, ASignalStopsTheRunCleanly) {
  const struct {
    const char* stage;
    const char* product;
    const char* waitFor;  // below the download folder: the stage has begun
    int signalNumber;
    bool setupRuns;  // the stage has begun once the setup runs, which must outlive the run
  } cases[] = {
      {"speed test", "brevio_setup", "temp", SIGINT, false},
      {"setup wait", "brevio_setup_hang", "", SIGTERM, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    CliWorld world("Brevio Video Editor", c.product);
    // Samples and passes of ten seconds: only the stop ends them early.
    qmtest::ScopedEnv step("QM_TEST_SPEED_TEST_STEP_MS", c.signalNumber == SIGINT ? "10000" : "1");
    qmtest::ScopedEnv pass("QM_TEST_SETUP_PASS_MS", "10000");
    qmtest::ScopedEnv hang("QM_TESTPRODUCT_HANG_MS", "15000");
    const std::string folder = world.folders.tempFolder() + "brevio_video_editor_setup/";
    // This run's setups that are alive (not zombies), found by their path:
    // other tests beside this one run setups of the same name.
    auto ourSetups = [&folder] {
      std::vector<pid_t> alive;
      std::error_code error;
      const std::string ours = fs::weakly_canonical(folder, error).string();
      const auto processes = platform::listProcesses();
      if (error || !processes) return alive;
      for (const auto& p : *processes) {
        if (p.exeName != "brevio_video_editor_setup1.0.0.0.exe") continue;
        const std::string exe = fs::read_symlink("/proc/" + std::to_string(p.pid) + "/exe", error).string();
        if (error || !exe.starts_with(ours)) continue;
        // A zombie was killed and not yet reaped: it did not finish its work.
        const std::string stat = qmtest::readFile("/proc/" + std::to_string(p.pid) + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z') alive.push_back(p.pid);
      }
      return alive;
    };
    auto cli = platform::ChildProcess::start(
        QM_CLI_PROGRAM, {"qm-downloader-cli", "--yes", "--install-folder", world.root().path() + "opt"});
    ASSERT_TRUE(cli);
    bool begun = false;
    for (int i = 0; i < 600 && !begun; ++i) {
      begun = c.setupRuns ? !ourSetups().empty() : fs::exists(folder + c.waitFor);
      if (!begun) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(begun);
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(cli->pid(), c.signalNumber), 0);
    ASSERT_EQ(cli->wait(std::chrono::seconds(8)), platform::ChildProcess::WaitResult::Exited);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(8));
    EXPECT_EQ(cli->exitCode(), 128 + c.signalNumber);
    const std::vector<std::string> actions = world.collectedActions();
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "DownloaderFailed"), 0);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "Close"), 1);
    const std::vector<pid_t> left = ourSetups();
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    EXPECT_EQ(left.size(), c.setupRuns ? 1u : 0u) << "setups of this run alive after it ended";
  }
}

// A stop ends the run within 2 s of the signal whatever the services do:
// while the configuration query hangs on a service that never answers, and
// while a collector that never answers has the queued events piling up
// behind a hit that hangs.
TEST(CliInstall, ASignalEndsTheRunWithinTwoSecondsWhateverHangs) {
  const struct {
    const char* stage;
    bool silentService;
    int signalNumber;
  } cases[] = {{"start-up", true, SIGTERM}, {"speed test, collector silent", false, SIGINT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    CliWorld world;
    qmtest::HostileServer silent({qmtest::HostileServer::Mode::Silent});
    qmtest::ScopedEnv hanging(c.silentService ? "QM_SERVICE_FALLBACK_URL" : "QM_COLLECT_URL",
                              silent.base() + (c.silentService ? "/svc" : "/collect"));
    qmtest::ScopedEnv step("QM_TEST_SPEED_TEST_STEP_MS", "10000");
    const std::string folder = world.folders.tempFolder() + "brevio_video_editor_setup/";
    auto cli = platform::ChildProcess::start(
        QM_CLI_PROGRAM, {"qm-downloader-cli", "--yes", "--install-folder", world.root().path() + "opt"});
    ASSERT_TRUE(cli);
    bool begun = false;
    for (int i = 0; i < 600 && !begun; ++i) {
      begun = c.silentService ? silent.requests() > 0 : fs::exists(folder + "temp") && silent.requests() > 0;
      if (!begun) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(begun);
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(cli->pid(), c.signalNumber), 0);
    const auto waited = cli->wait(std::chrono::seconds(10));
    const auto took = std::chrono::steady_clock::now() - signalled;
    ASSERT_EQ(waited, platform::ChildProcess::WaitResult::Exited);
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(cli->exitCode(), 128 + c.signalNumber);
  }
}

// Several unattended runs for the same product at once: while the first
// holds the download folder, every other one is turned away at once with
// its message and exit code 6, touching nothing, and the first installs.
TEST(CliInstall, OtherRunsAreTurnedAwayWhileOneHoldsTheDownloadFolder) {
  CliWorld world;
  // Samples of a second: the first run's speed test holds the folder for
  // some four seconds.
  qmtest::ScopedEnv step("QM_TEST_SPEED_TEST_STEP_MS", "1000");
  const std::string folder = world.folders.tempFolder() + "brevio_video_editor_setup/";
  const std::string opt = world.root().path() + "opt";
  auto first = platform::ChildProcess::start(QM_CLI_PROGRAM, {"qm-downloader-cli", "--yes", "--install-folder", opt});
  ASSERT_TRUE(first);
  bool begun = false;
  for (int i = 0; i < 600 && !begun; ++i) {
    begun = fs::exists(folder + "temp");
    if (!begun) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(begun);
  std::vector<platform::ChildProcess> others;
  for (int i = 0; i < 3; ++i) {
    auto other = platform::ChildProcess::start(QM_CLI_PROGRAM, {"qm-downloader-cli", "--yes", "--install-folder", opt});
    ASSERT_TRUE(other);
    others.push_back(std::move(*other));
  }
  const auto turnedAway = world.runSplit(QM_CLI_PROGRAM, {"--yes", "--language", "en", "--install-folder", opt});
  EXPECT_EQ(turnedAway.exitCode, 6) << turnedAway.output << turnedAway.errors;
  EXPECT_NE(turnedAway.errors.find("Another installer is already downloading Brevio Video Editor."), std::string::npos)
      << turnedAway.errors;
  for (auto& other : others) {
    ASSERT_EQ(other.wait(std::chrono::seconds(30)), platform::ChildProcess::WaitResult::Exited);
    EXPECT_EQ(other.exitCode(), 6);
  }
  EXPECT_EQ(first->wait(std::chrono::seconds(60)), platform::ChildProcess::WaitResult::Exited);
  EXPECT_EQ(first->exitCode(), 0);
  EXPECT_TRUE(fs::exists(opt + "/Brevio Video Editor/BrevioVideoEditor.exe"));
  EXPECT_EQ(qmtest::readFile(folder + "brevio_video_editor_setup1.0.0.0.exe"), world.bytes);
  // No exception report for a file that was fine.
  EXPECT_TRUE(world.fake.requestsTo("/alert/api/exception/send").empty());
}

// The texts are the language files of the package inside the program: a
// copy of it far from the build tree speaks German when asked, and the
// locale picks the language through the country table when not.
TEST(CliInstall, TextsComeFromThePackageInsideTheProgram) {
  CliWorld world;
  const std::string moved = world.root().path() + "elsewhere/qm-downloader-cli";
  fs::create_directories(fs::path(moved).parent_path());
  fs::copy_file(QM_CLI_PROGRAM, moved);
  // The service library goes where an install puts it, beside the program's
  // folder: the program finds it relative to itself.
  fs::copy(fs::path(QM_CLI_PROGRAM).parent_path().parent_path() / "lib", world.root().path() + "lib",
           fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  const std::string plainFile = world.root().path() + "plain";
  qmtest::writeFile(plainFile, "x");
  const struct {
    const char* name;
    std::vector<std::string> languageArgs;
    const char* locale;
    const char* text;
  } cases[] = {
      {"asked for German", {"--language", "de"}, "C", "Der ausgewählte Installationspfad ist ungültig."},
      {"Spanish locale", {}, "es_MX.UTF-8", "La ruta de instalación"},
      // Egyptian Arabic is not in the country table: English.
      {"Egyptian locale", {}, "ar_EG.UTF-8", "The installation path you have selected is invalid."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qmtest::ScopedEnv locale("LC_ALL", c.locale);
    const auto run = world.runCli(plainFile + "/opt", false, moved, c.languageArgs);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 5) << run.errors;
    EXPECT_EQ(run.errors.rfind(c.text, 0), 0u) << run.errors;
  }
}

// Quiet by default: a whole install prints one line, the result, in the
// language asked for; no log line reaches the terminal unless --verbose.
TEST(CliInstall, AQuietRunPrintsOneLineAndVerboseAddsTheLog) {
  CliWorld world;
  const std::string opt = world.root().path() + "opt";
  const auto quiet = world.runCli(opt);
  ASSERT_EQ(quiet.exitCode, 0) << quiet.output << quiet.errors;
  EXPECT_EQ(quiet.output, "Brevio Video Editor wurde erfolgreich auf Ihrem Computer installiert! Installationspfad: " +
                              opt + "/Brevio Video Editor\n");
  EXPECT_EQ(quiet.errors, "");

  const auto verbose = world.runCli(world.root().path() + "opt2", true);
  ASSERT_EQ(verbose.exitCode, 0) << verbose.errors;
  EXPECT_NE(verbose.output.find(" Downloader version: "), std::string::npos) << verbose.output;
  EXPECT_NE(verbose.output.find("\nProtokolldatei: "), std::string::npos) << verbose.output;
  EXPECT_EQ(verbose.errors, "");
}

// On a terminal (script gives the program a pseudo-terminal): the progress
// bar in the language asked for, then the result line; a failed download
// says so on standard error in the same language.
TEST(CliInstall, TheTerminalShowsTheBarAndTheResultInJapanese) {
  CliWorld world;
  const std::string opt = world.root().path() + "opt";
  const std::string command =
      std::string("'") + QM_CLI_PROGRAM + "' --yes --language ja --install-folder '" + opt + "'";
  const auto run =
      platform::runCaptured("/usr/bin/script", {"script", "-qec", command, "/dev/null"}, std::chrono::seconds(60));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Each redraw starts at the line's start with what is below it erased.
  EXPECT_NE(run.output.find("\r\x1b[J[##"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("] ダウンロード中 100%"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\nBrevio Video Editor のインストールが正常に完了しました。 インストール先： " + opt),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Downloader version"), std::string::npos) << run.output;

  // Every address of the product answers nothing now.
  world.fake.setBody("/page", "<html>no link</html>");
  const auto failed = world.runCli(world.root().path() + "opt2", false, QM_CLI_PROGRAM, {"--language", "ja"});
  EXPECT_EQ(failed.exitCode, 1) << failed.errors;
  EXPECT_EQ(failed.output, "");
  EXPECT_NE(failed.errors.find("インストールに失敗しました。もう一度お試しください。"), std::string::npos)
      << failed.errors;
  EXPECT_NE(failed.errors.find("ログファイル： "), std::string::npos) << failed.errors;
}

// Opting out as people write it: DO_NOT_TRACK set to anything but empty or
// "0", or the settings file's switch. An opted-out install still works and
// sends nothing to the collector, the location look-up or the alert service.
TEST(CliInstall, DoNotTrackKeepsTheRunOnTheMachine) {
  const struct {
    const char* name;
    std::optional<std::string> environment;
    const char* settingsLine;
    bool reports;
  } cases[] = {
      {"DO_NOT_TRACK=true", "true", "", false},
      {"DO_NOT_TRACK=1", "1", "", false},
      {"DO_NOT_TRACK=0", "0", "", true},
      {"DO_NOT_TRACK empty", "", "", true},
      {"settings file", std::nullopt, "do_not_track = 1\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CliWorld world;
    const std::string settings = world.root().path() + "settings.conf";
    qmtest::writeFile(settings, c.settingsLine);
    qmtest::ScopedEnv file("QM_SETTINGS_FILE", settings);
    qmtest::ScopedEnv dnt("DO_NOT_TRACK", c.environment);
    const auto run = world.runCli(world.root().path() + "opt");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(world.fake.requestsTo("/collect").empty(), !c.reports);
    EXPECT_EQ(world.fake.requestsTo("/csv").empty(), !c.reports);
    EXPECT_TRUE(world.fake.requestsTo("/alert/api/exception/send").empty());
    // Opted out, the maker's service hears only what the install needs: the
    // service list, the configuration and the download page.
    if (!c.reports) {
      for (const auto& r : world.fake.requests()) {
        const std::string path = r.target.substr(0, r.target.find('?'));
        EXPECT_TRUE(path == "/downloads/service/softwarelog.txt" || path == "/svc/QueryDownloader" || path == "/page")
            << r.target;
      }
    }
  }
  // --help says what is sent and how to stop it.
  const auto help = platform::runCaptured(QM_CLI_PROGRAM, {"qm-downloader-cli", "--help"}, std::chrono::seconds(10));
  EXPECT_NE(help.output.find("random machine identifier"), std::string::npos);
  EXPECT_NE(help.output.find("set DO_NOT_TRACK to anything but empty or 0"), std::string::npos);
  EXPECT_NE(help.output.find("\"do_not_track = 1\" in the settings file"), std::string::npos);
}

// Without a temporary folder there is no log file: a quiet run still shows
// no log line, only the failure on standard error.
TEST(CliInstall, NoTemporaryFolderKeepsTheTerminalQuiet) {
  CliWorld world;
  const std::string plainFile = world.root().path() + "plain";
  qmtest::writeFile(plainFile, "x");
  qmtest::ScopedEnv tmpdir("TMPDIR", std::nullopt);
  qmtest::ScopedEnv cache("XDG_CACHE_HOME", plainFile + "/cache");
  const auto run = world.runCli(world.root().path() + "opt");
  EXPECT_EQ(run.exitCode, 5) << run.output << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors.find("Downloader version"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("Protokolldatei"), std::string::npos) << run.errors;
}

}  // namespace
