// The install road end to end: a real file server on 127.0.0.1 (our fault
// server), the signed test product as the setup, a fake alert service, the
// registry store in a private folder. Waits are shortened by test-only
// settings only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>

#include "../system/RecordingEventSink.h"
#include "FaultServer.h"
#include "RecordingInstallView.h"
#include "TestContent.h"
#include "TestPki.h"
#include "TestSupport.h"
#include "config/CConfigure.h"
#include "install/CInstallRoad.h"
#include "install/CUninstallRegistry.h"
#include "install/MessageKind.h"
#include "log/Log.h"
#include "platform/EmbeddedSignature.h"
#include "platform/FileLock.h"

namespace {

namespace fs = std::filesystem;
using qmtest::FaultConnection;
using qmtest::FaultRequest;
using qmtest::FaultServer;
using Outcome = CInstallRoad::Outcome;

// Variants are appended to this directly, as in `kPrograms + variant`, so the macro has to end
// with a path separator.
const std::string kPrograms = QM_TESTPRODUCT_DIR;
// The Downloader_id label this program was started with.
constexpr int kReportProductId = 121;
// setupFile() repeats the stem of this file name. Tests that install from another address change
// only the folder in front and keep the last part.
constexpr const char* kPath = "/files/brevio_video_editor_setup.exe";

class InstallRoad : public ::testing::Test {
 protected:
  InstallRoad()
      : pki_(folders_.root().path()),
        registryEnv_("QM_REGISTRY_DIR", folders_.registryFolder()),
        hangEnv_("QM_TESTPRODUCT_HANG_MS", "3000"),
        trust_("signature_trust_store", pki_.caCert),
        // 241 passes of 40 ms: a setup has nearly 10 s to end, as a sanitizer
        // build on a busy machine may need (2 ms gave it 1 s, and once it
        // was not enough). A pass ends when the setup does.
        pass_("test_setup_pass_ms", "20"),
        speed_("test_speed_test_step_ms", "50"),
        noSpeed_("test_no_speed_ms", "300"),
        noProgress_("test_no_progress_ms", "1000"),
        alert_("alert_url", alerts_.url("")),
        config_(121, 1, 0, ServiceClientPtr(nullptr, [](IWebLog*) {})) {
    alerts_.on("/api/exception/send", [this](const FaultRequest&, FaultConnection& conn) {
      ++reports_;
      conn.send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    });
    good_ = product("brevio_setup", true);
    config_.LoadState = CConfigure::kLoaded;
    config_.LoadOrigin = CConfigure::kOriginServer;
    config_.Downloader_type = 1;
    config_.Software_name = "Brevio Video Editor";
    config_.Software_version = "1.0.0.0";
    // Not the test product's own name: another test beside this one may be
    // running it, and the road would then refuse to install.
    config_.Process_name = "QmBrevio" + std::to_string(::getpid()) + ".exe";
    config_.Md5 = md5Of(good_);
    serveAt(kPath, good_);
    setAddresses({files_.url(kPath)});
  }

  // The test product's bytes, signed by the test CA or not.
  std::string product(const char* variant, bool signedByCa) {
    const std::string path = folders_.root().path() + variant + (signedByCa ? ".signed" : ".plain");
    fs::copy_file(kPrograms + variant, path, fs::copy_options::overwrite_existing);
    if (signedByCa) {
      EXPECT_EQ(platform::EmbeddedSignature::sign(path, path, pki_.signerKey, pki_.signerCert), "");
    }
    return qmtest::readFile(path);
  }
  static std::string md5Of(const std::string& bytes) { return qmtest::md5Hex(bytes); }
  void serveAt(const std::string& path, std::string bytes) {
    files_.on(path, [bytes = std::move(bytes)](const FaultRequest& req, FaultConnection& conn) {
      FaultServer::serve(bytes, req, conn);
    });
  }
  void setAddresses(std::vector<std::string> urls) {
    config_.Download_url = urls.front();
    config_.DownloadUrls = std::move(urls);
  }
  std::string setupFile() const {
    return folders_.tempFolder() + "brevio_video_editor_setup/brevio_video_editor_setup1.0.0.0.exe";
  }
  std::string installFolder() const { return folders_.root().path() + "opt/Brevio Video Editor"; }
  // A run in Japanese, whose product page is set.
  RoadInputs inputs(int language = 1) const {
    RoadInputs in;
    in.languageIndex = language;
    in.installFolder = installFolder();
    if (language == 1) in.productPageUrl = "http://127.0.0.1:9/brevio/ja";
    return in;
  }
  CInstallRoad::Result run() {
    CInstallRoad road(config_, kReportProductId, view_, events_);
    return road.run(inputs());
  }
  std::vector<std::string> eventsWithout(std::string_view category) const {
    std::vector<std::string> kept;
    for (const auto& e : events_.events()) {
      if (e.rfind(std::string(category) + "|", 0) != 0) kept.push_back(e);
    }
    return kept;
  }

  // Must stay the first member: pki_, registryEnv_ and, through installFolder(), view_ take their
  // paths from it while they are being constructed.
  qmtest::IsolatedUserFolders folders_;
  qmtest::TestPki pki_;
  qmtest::ScopedEnv registryEnv_;
  qmtest::ScopedEnv hangEnv_;
  FaultServer files_;
  FaultServer alerts_;
  // Raised in the alert handler and read by the tests once the road has returned. It is atomic so
  // that the two may happen on different threads.
  std::atomic<int> reports_{0};
  // These come after alerts_, because alert_ needs the address of that running server for its
  // value.
  qmtest::ScopedSetting trust_, pass_, speed_, noSpeed_, noProgress_, alert_;
  CConfigure config_;
  std::string good_;
  RecordingInstallView view_{installFolder()};
  RecordingEventSink events_;
};

TEST_F(InstallRoad, InstallsTheProductWithTheDesignedArguments) {
  qm::log::LogCapture log;
  const auto result = run();
  ASSERT_EQ(result.outcome, Outcome::Installed);
  EXPECT_EQ(result.setupFile, setupFile());
  // The funnel, without the engine's speed and size reports.
  const std::vector<std::string> expected = {
      "DownloaderInfo|BeginDownload001|",        "Download|3.Downloading...|First",    "DownloadTime|Server|0s",
      "DownloaderInfo00|DownloadSuccess001|",    "DownloaderInfo|BeginInstall001|",    "Download|4.DownFinsh|First",
      "Download|5.ProgramInstall|First",         "DownloaderInfo00|InstallFinish001|", "Download|6.ProgramFinsh|First",
      "DownloaderInfo00|InstalllProgramTime|0.0"};
  // Keeps the events that equal an expected line and drops the rest, so extra reports do no harm
  // while a missing, repeated or misplaced step still fails. The times are compared as text too:
  // an install that took long enough to be reported as something other than 0.0 would drop out and
  // leave the list one short.
  std::vector<std::string> funnel;
  for (const auto& e : events_.events()) {
    if (std::find(expected.begin(), expected.end(), e) != expected.end()) funnel.push_back(e);
  }
  EXPECT_EQ(funnel, expected);
  // Files left behind: setup, task-info, marker with version and digest.
  EXPECT_EQ(qmtest::readFile(setupFile()), good_);
  EXPECT_TRUE(fs::exists(setupFile() + ".xml"));
  EXPECT_EQ(qmtest::readFile(setupFile() + ".db").substr(0, 10 + 32), "1.0.0.0###" + config_.Md5);
  // Exactly the designed arguments reached the setup (Downloader_id 121: "ja").
  EXPECT_TRUE(fs::exists(installFolder() + "/BrevioVideoEditor.exe"));
  // The rest of the log's name is not known here, so the file is found by its prefix. If there is
  // none, the text stays empty and the search below fails.
  std::string setupLog;
  for (const auto& entry : fs::directory_iterator(folders_.tempFolder())) {
    if (entry.path().filename().string().rfind("Brevio Video Editor_Setup_", 0) == 0)
      setupLog = qmtest::readFile(entry.path().string());
  }
  // The setup logs each argument in its own brackets, which shows how the command line was split.
  // The install folder contains spaces, yet arrives as one argument without quotes; the road's own
  // log line, checked next, still has the quotes.
  EXPECT_NE(
      setupLog.find("Arguments: [/VERYSILENT] [/SP-] [/NORESTART] [/DIR=" + installFolder() + "/] [/LANG=ja] [/LOG="),
      std::string::npos)
      << setupLog;
  EXPECT_TRUE(log.contains(" [Start Install CmdLine]:  /VERYSILENT /SP- /NORESTART /DIR=\"" + installFolder() +
                           "/\" /LANG=ja /LOG=\""));
  EXPECT_TRUE(log.contains(" Open Url: http://127.0.0.1:9/brevio/ja"));
  EXPECT_EQ(view_.opened(), std::vector<std::string>{"http://127.0.0.1:9/brevio/ja"});
  EXPECT_EQ(view_.finishes(), std::vector<bool>{true});
  const std::vector<int> bars = view_.bars();
  // Fatal on purpose: back() on an empty vector is undefined.
  ASSERT_FALSE(bars.empty());
  EXPECT_EQ(bars.back(), 100);
  EXPECT_EQ(reports_.load(), 0);

  // A second run reuses the download: the marker names this version and digest.
  const auto before = files_.count(kPath);
  ASSERT_EQ(run().outcome, Outcome::Installed);
  EXPECT_LE(files_.count(kPath), before + 1);  // at most the header request
}

TEST_F(InstallRoad, DownloadFailuresShowTheirMessageKinds) {
  files_.on("/stuck.exe", [](const FaultRequest& req, FaultConnection& conn) {
    if (req.method == "HEAD") {
      conn.send("HTTP/1.1 200 OK\r\nContent-Length: 3000000\r\nConnection: close\r\n\r\n");
      return;
    }
    conn.stall(1500);
  });
  files_.on("/huge.exe", [](const FaultRequest&, FaultConnection& conn) {
    conn.send("HTTP/1.1 200 OK\r\nContent-Length: 1125899906842624\r\nConnection: close\r\n\r\n");
  });
  // The connection is lost once the download has begun: the second question
  // of the supervisor gets "offline" (the road never looks again).
  const struct {
    const char* path;
    const char* label;
    MessageKind kind;
    bool connectionLost;
  } cases[] = {{"/missing.exe", "-1", MessageKind::kUrlFail, false},
               {"/stuck.exe", "-2", MessageKind::kInternetFail, true},
               {"/stuck.exe", "-3", MessageKind::kInternetTimeout, false},
               {"/huge.exe", "-6", MessageKind::kNoEnoughSpace, false}};
  for (const auto& c : cases) {
    RecordingEventSink sink;
    RecordingInstallView view(installFolder());
    setAddresses({files_.url(c.path)});
    CInstallRoad road(config_, kReportProductId, view, sink);
    auto questions = std::make_shared<std::atomic<int>>(0);
    if (c.connectionLost) road.setConnectivityCheck([questions](const std::string&) { return ++*questions < 2; });
    const auto result = road.run(inputs(0));
    EXPECT_EQ(result.outcome, Outcome::DownloadFailed) << c.label;
    EXPECT_EQ(toInt(result.downloadResult), std::stoi(c.label));
    EXPECT_EQ(questions->load(), c.connectionLost ? 2 : 0);
    const auto events = sink.events();
    EXPECT_NE(std::find(events.begin(), events.end(), std::string("DownloaderInfo00|DownloaderFailed|") + c.label),
              events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), std::string("Other|DownErrorCode|error") + c.label),
              events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "Download|8.DownFail|First"), events.end());
    EXPECT_EQ(view.messages(), std::vector<MessageKind>{c.kind});
    EXPECT_EQ(view.finishes(), std::vector<bool>{false});
  }
}

TEST_F(InstallRoad, BinaryJunkInTheMarkerFileMeansAFreshDownload) {
  // Each marker is junk: the earlier setup and task-info files go, the new
  // download replaces them, and no text from the marker ever names a file.
  const std::string digest = config_.Md5;
  std::string noise;
  // Repeatable noise: the bytes begin 13, 252, 235. The factor is odd, so every run of 256 bytes
  // holds each value once, NUL and line feed included. The largest product is about 554 million,
  // which fits an int.
  for (int i = 0; i < 70000; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
  // The explicit lengths 3 and 4 matter for the first two entries. Without its length, the literal
  // that begins with a NUL would become an empty string and the marker would be a valid line.
  const std::string markers[] = {
      std::string("\0\xff\xfe", 3) + "1.0.0.0###" + digest,             // a NUL hides a valid line
      "1.0.0.0###" + digest + std::string("\x01\x80\xc3(", 4) + noise,  // valid start, then binary to the end
      "../../escaped###" + digest + "\n",                               // a path where the version goes
      std::string(300, '#') + "1.0.0.0###" + digest,                    // the line is longer than read
      noise,                                                            // nothing but bytes
  };
  const std::string folder = fs::path(setupFile()).parent_path().string();
  for (const auto& marker : markers) {
    fs::create_directories(folder);
    // Puts stale content over the good setup left by the previous pass. Otherwise the comparison
    // with good_ below would hold even if nothing had been downloaded.
    qmtest::writeFile(setupFile(), "an old, unchecked download");
    qmtest::writeFile(setupFile() + ".xml", noise.substr(0, 512));
    qmtest::writeFile(setupFile() + ".db", marker);
    const int before = files_.count(kPath);
    ASSERT_EQ(run().outcome, Outcome::Installed) << marker.substr(0, 20);
    // A reused download costs one request at most, so two or more prove that the content was
    // fetched again.
    EXPECT_GT(files_.count(kPath), before + 1);  // header and content again
    EXPECT_EQ(qmtest::readFile(setupFile()), good_);
    EXPECT_EQ(qmtest::readFile(setupFile() + ".db").substr(0, 10 + 32), "1.0.0.0###" + digest);
    EXPECT_EQ(reports_.load(), 0);
  }
  // After all five passes the temporary folder may hold only the setup's folder and the logs of
  // the setup runs. A file named from marker text would show up here.
  for (const auto& entry : fs::directory_iterator(folders_.tempFolder())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "brevio_video_editor_setup" || name.rfind("Brevio Video Editor_Setup_", 0) == 0) << name;
  }
  EXPECT_FALSE(fs::exists(folders_.root().path() + "escaped"));
  EXPECT_FALSE(fs::exists(folders_.tempFolder() + "escaped"));
}

TEST_F(InstallRoad, CdnFailureFailsOverOnceThenCountsTheFailure) {
  // 2097157 bytes, while each connection is dropped after 150000, so no single request can deliver
  // the file.
  const std::string big = qmtest::patternContent(2 * 1048576 + 5, 4);
  auto trickle = [big](const FaultRequest& req, FaultConnection& conn) {
    qmtest::ServeOptions o;
    o.dropAfter = 150000;
    FaultServer::serve(big, req, conn, o);
  };
  files_.on("/dl.a/brevio_video_editor_setup.exe", trickle);
  files_.on("/dl.b/brevio_video_editor_setup.exe", trickle);
  config_.Downloader_type = 2;
  {
    // The second address is good: the product installs from it.
    qm::log::LogCapture log;
    // Only the first address fails. The second serves good_, whose digest is still the configured
    // one, so the checks pass after the change of address.
    setAddresses({files_.url("/dl.a/brevio_video_editor_setup.exe"), files_.url(kPath)});
    EXPECT_EQ(run().outcome, Outcome::Installed);
    EXPECT_EQ(log.count(" Use New Url: "), 1u);
    EXPECT_EQ(view_.advice(), files_.url(kPath));
  }
  {
    // Both fail: one replacement only, then the failure is counted.
    qm::log::LogCapture log;
    RecordingInstallView view(installFolder());
    RecordingEventSink sink;
    // The third address works. A second replacement would therefore end in an install, and the
    // failure below proves that the road stops after one.
    setAddresses({files_.url("/dl.a/brevio_video_editor_setup.exe"), files_.url("/dl.b/brevio_video_editor_setup.exe"),
                  files_.url(kPath)});
    CInstallRoad road(config_, kReportProductId, view, sink);
    const auto result = road.run(inputs(0));
    EXPECT_EQ(result.outcome, Outcome::DownloadFailed);
    EXPECT_EQ(result.downloadResult, DownloadResult::kCdnRefused);
    EXPECT_EQ(log.count(" Use New Url: "), 1u);
    EXPECT_EQ(view.messages(), std::vector<MessageKind>{MessageKind::kInternetTimeout});
    std::string count;
    // The value is read from the private registry folder; a return of 1 means it was found. It is
    // "1" although two roads have run, so the first block's rescued download was not counted as a
    // failure.
    EXPECT_EQ(CUninstallRegistry("Brevio Video Editor").readUninstallValue("RequestTooMuchTimes", count), 1);
    EXPECT_EQ(count, "1");
  }
}

TEST_F(InstallRoad, Md5MismatchWithAValidSignatureIsReportedAndInstalls) {
  // Only the configured digest is changed. The served file is still the signed one, so the digest
  // check fails and the signature check passes: one report is sent and the install goes on.
  config_.Md5 = std::string(32, '0');
  qm::log::LogCapture log;
  EXPECT_EQ(run().outcome, Outcome::Installed);
  EXPECT_EQ(reports_.load(), 1);
  EXPECT_TRUE(log.contains("exception_code=MD5_Check_Fail_Cfg1"));
}

TEST_F(InstallRoad, ExceptionReportNamesTheStartUpProductIdNotTheServers) {
  // The service's answer carried a Downloader_id of its own.
  config_.Downloader_id = 999;
  // The wrong digest is just a way to cause a report. The road gets kReportProductId as a separate
  // argument, and that value, not the 999 in the configuration, must appear as pid.
  config_.Md5 = std::string(32, '0');
  qm::log::LogCapture log;
  EXPECT_EQ(run().outcome, Outcome::Installed);
  EXPECT_EQ(reports_.load(), 1);
  EXPECT_TRUE(log.contains(" Send error report: pid=121&type=2&exception_code=MD5_Check_Fail_Cfg1, "));
  EXPECT_FALSE(log.contains("pid=999"));
}

TEST_F(InstallRoad, BadSignatureStopsWithKindSeven) {
  const std::string plain = product("brevio_setup", false);
  // The digest is made to match the unsigned file, so the digest check passes and the missing
  // signature is what stops the road.
  config_.Md5 = md5Of(plain);
  serveAt("/plain/brevio_video_editor_setup.exe", plain);
  setAddresses({files_.url("/plain/brevio_video_editor_setup.exe")});
  qm::log::LogCapture log;
  EXPECT_EQ(run().outcome, Outcome::SignatureFailed);
  EXPECT_EQ(reports_.load(), 1);
  EXPECT_TRUE(log.contains("exception_code=Hash_Check_Fail_Cfg1"));
  // A failed signature is shown with the kind named after the digest; only the report's exception
  // code tells the two apart.
  EXPECT_EQ(view_.messages(), std::vector<MessageKind>{MessageKind::kMd5Fail});
  EXPECT_FALSE(fs::exists(installFolder() + "/BrevioVideoEditor.exe"));
  const auto events = events_.events();
  EXPECT_NE(std::find(events.begin(), events.end(), "DownloaderInfo00|DownloaderFailed|-5"), events.end());
}

TEST_F(InstallRoad, HangingSetupTimesOutAfterTheLastPass) {
  const qmtest::ScopedSetting shortPass("test_setup_pass_ms", "2");  // the last pass ends long before the 3 s hang
  const std::string hang = product("brevio_setup_hang", true);
  config_.Md5 = md5Of(hang);
  serveAt("/hang/brevio_video_editor_setup.exe", hang);
  setAddresses({files_.url("/hang/brevio_video_editor_setup.exe")});
  qm::log::LogCapture log;
  const CInstallRoad::Result result = run();
  EXPECT_EQ(result.outcome, Outcome::SetupTimedOut);
  EXPECT_TRUE(log.contains(" Cmd nWaitSeconds timed out: 241"));
  // The setup still runs: the front end is told, so that Try again waits
  // for it instead of downloading over the file it reads.
  ASSERT_NE(result.setupLeftRunning, nullptr);
  EXPECT_EQ(result.setupLeftRunning->wait(std::chrono::milliseconds(0)), platform::ChildProcess::WaitResult::TimedOut);
  EXPECT_EQ(result.setupLeftRunning->wait(std::chrono::seconds(10)), platform::ChildProcess::WaitResult::Exited);
  EXPECT_EQ(view_.messages(), std::vector<MessageKind>{MessageKind::kInstallRunTimeOut});
  EXPECT_EQ(view_.failurePages(), 1);
  const auto events = events_.events();
  EXPECT_NE(std::find(events.begin(), events.end(), "DownloaderInfo|InstallFailed|"), events.end());
}

TEST_F(InstallRoad, SetupThatReportsFailureIsAnInstallFailure) {
  // Exit code 3 from the setup: nothing was installed.
  const std::string failing = product("brevio_setup_fail", true);
  config_.Md5 = md5Of(failing);
  serveAt("/fail/brevio_video_editor_setup.exe", failing);
  setAddresses({files_.url("/fail/brevio_video_editor_setup.exe")});
  EXPECT_EQ(run().outcome, Outcome::SetupFailed);
  EXPECT_EQ(view_.messages(), std::vector<MessageKind>{MessageKind::kInstallRunTimeOut});
  EXPECT_EQ(view_.failurePages(), 1);
  EXPECT_EQ(view_.finishes(), std::vector<bool>{false});
  EXPECT_TRUE(view_.opened().empty());
  const auto events = events_.events();
  EXPECT_NE(std::find(events.begin(), events.end(), "DownloaderInfo|InstallFailed|"), events.end());
  EXPECT_EQ(std::find(events.begin(), events.end(), "DownloaderInfo00|InstallFinish001|"), events.end());
}

TEST_F(InstallRoad, NoPrivateTemporaryFolderEndsTheRoadBeforeAnyDownload) {
  // A shared TMPDIR and a cache folder that is a link: no private folder.
  const std::string cache = folders_.root().path() + "linkedcache/";
  fs::create_directories(cache);
  fs::create_directory_symlink(folders_.root().path(), cache + "quillmarsh");
  qmtest::ScopedEnv tmp("TMPDIR", "/tmp");
  qmtest::ScopedEnv xdg("XDG_CACHE_HOME", cache);
  const std::string workingFolder = fs::current_path().string();
  qmtest::TempDir elsewhere;
  fs::current_path(elsewhere.path());
  const auto result = run();
  fs::current_path(workingFolder);
  EXPECT_EQ(result.outcome, Outcome::FolderFailed);
  EXPECT_EQ(events_.events(), (std::vector<std::string>{"DownloaderInfo|BeginDownload001|",
                                                        "DownloaderInfo00|DownloaderFailed|Unknown"}));
  EXPECT_EQ(files_.count(kPath), 0);
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  EXPECT_TRUE(view_.messages().empty());
  // The window does not stay on "installing": the failure page, Try again.
  EXPECT_EQ(view_.failurePages(), 1);
  EXPECT_EQ(view_.finishes(), std::vector<bool>{false});
}

// Another run holds the download folder: this one shows its message and the
// failure page, and touches neither the setup file nor the server.
TEST_F(InstallRoad, AnotherRunHoldingTheDownloadFolderTurnsThisOneAway) {
  const std::string folder = folders_.tempFolder() + "brevio_video_editor_setup/";
  fs::create_directories(folder);
  qmtest::writeFile(setupFile(), "the other run's download");
  const platform::FileLock other(folder + "run.lock");
  ASSERT_TRUE(other.held());
  const auto result = run();
  EXPECT_EQ(result.outcome, Outcome::FolderBusy);
  EXPECT_EQ(view_.messages(), std::vector<MessageKind>{MessageKind::kDownloadBusy});
  EXPECT_EQ(events_.events(),
            (std::vector<std::string>{"DownloaderInfo|BeginDownload001|", "DownloaderInfo00|DownloaderFailed|Unknown",
                                      "Download|8.DownFail|First"}));
  EXPECT_EQ(qmtest::readFile(setupFile()), "the other run's download");
  EXPECT_EQ(files_.count(kPath), 0);
}

TEST_F(InstallRoad, SkinConfigurationAlwaysDownloadsAfreshWithoutMarker) {
  config_.LoadOrigin = CConfigure::kOriginSkin;
  config_.Md5 = std::string(32, '0');  // not checked for this origin
  ASSERT_EQ(run().outcome, Outcome::Installed);
  // With no marker there is nothing to recognise the file by, which is why the second run below
  // has to fetch it again.
  EXPECT_FALSE(fs::exists(setupFile() + ".db"));
  const int first = files_.count(kPath);
  ASSERT_EQ(run().outcome, Outcome::Installed);
  EXPECT_GT(files_.count(kPath), first + 1);  // header and content again
  EXPECT_EQ(reports_.load(), 0);
}

TEST_F(InstallRoad, SetupThatCannotStartTakesTheTimeOutAtOnce) {
  // A signed file that is no program: the start fails, nothing is waited for.
  const std::string path = folders_.root().path() + "notaprogram.exe";
  qmtest::writeFile(path, "just text\n");
  // The text is signed, and the digest is taken from the signed bytes afterwards, so both checks
  // pass and the start of the process is the first step that can fail.
  ASSERT_EQ(platform::EmbeddedSignature::sign(path, path, pki_.signerKey, pki_.signerCert), "");
  const std::string bytes = qmtest::readFile(path);
  config_.Md5 = md5Of(bytes);
  serveAt("/text/brevio_video_editor_setup.exe", bytes);
  setAddresses({files_.url("/text/brevio_video_editor_setup.exe")});
  qm::log::LogCapture log;
  EXPECT_EQ(run().outcome, Outcome::SetupTimedOut);
  EXPECT_TRUE(log.contains(" CreateProcess failed ("));
  // The outcome and message are those of a hanging setup, but the count is 0 where the hanging one
  // logs 241: no pass was spent waiting.
  EXPECT_TRUE(log.contains(" Cmd nWaitSeconds timed out: 0"));
  EXPECT_EQ(view_.messages(), std::vector<MessageKind>{MessageKind::kInstallRunTimeOut});
}

}  // namespace
