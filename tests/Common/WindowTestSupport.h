// Shared pieces of the window tests: a service client that records the
// analytics hits it is asked to send, and a fixture with a headless host,
// an installer session whose service cannot be reached (the skin's labels
// then configure it), and the real main window over it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Common/InstallUIMainWnd.h"
#include "TestSupport.h"
#include "brand/Brand.h"
#include "config/ILabelSource.h"
#include "config/LoadProductConfiguration.h"
#include "telemetry/AnalyticsReporter.h"
#include "uikit/core/TabLayout.h"
#include "uikit/frame/TestDriver.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/host/HeadlessHost.h"
#include "weblog/IWebLog.h"

namespace windowtest {

// Every hit as "category / action / label", in the order they were sent.
class RecordingWebLog final : public IWebLog {
 public:
  int QueryDownloader(const char**, int, int, int) override { return -1; }
  int AddUserLog(int, int, const char*, int, int, int, const char*, const char*, int, int) override { return -1; }
  int EnsureUser(const char**, const char**) override { return 0; }
  int QueryTools(const char**, int, int) override { return -1; }
  int ReportLog(int, const char*, const char*, const char*) override { return -1; }
  int SendEventHit(const char*, const char*, const char*, const char* category, const char* action, const char* label,
                   const char*) override {
    std::lock_guard lock(mutex_);
    hits_.push_back(std::string(category) + " / " + action + " / " + label);
    return 0;
  }
  std::vector<std::string> hits() const {
    std::lock_guard lock(mutex_);
    return hits_;
  }
  int count(const std::string& hit) const {
    int n = 0;
    for (const std::string& h : hits()) n += h == hit ? 1 : 0;
    return n;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> hits_;
};

// The skin's labels with download addresses on this machine where nothing
// listens: a run that gets that far fails at once and stays on 127.0.0.1.
inline CMapLabelSource localLabels() {
  CMapLabelSource labels = builtinConfigurationLabels();
  labels.set("Download_url", "http://127.0.0.1:9/brevio_video_editor_setup.exe");
  labels.set("Extra_download_url", "http://127.0.0.1:9/extra/brevio_video_editor_setup.exe");
  return labels;
}

// A service that answers only when the test lets it.
class GatedService final : public IWebLog {
 public:
  explicit GatedService(std::shared_future<void> gate) : gate_(std::move(gate)) {}
  int QueryDownloader(const char**, int, int, int) override {
    gate_.wait_for(std::chrono::seconds(20));
    return -1;
  }
  int AddUserLog(int, int, const char*, int, int, int, const char*, const char*, int, int) override { return -1; }
  int EnsureUser(const char**, const char**) override { return 0; }
  int QueryTools(const char**, int, int) override { return -1; }
  int ReportLog(int, const char*, const char*, const char*) override { return -1; }
  int SendEventHit(const char*, const char*, const char*, const char*, const char*, const char*, const char*) override {
    return -1;
  }

 private:
  std::shared_future<void> gate_;
};

inline int countOf(const std::vector<std::string>& hits, const std::string& hit) {
  return static_cast<int>(std::count(hits.begin(), hits.end(), hit));
}

inline uikit::HeadlessHost& headless() {
  return dynamic_cast<uikit::HeadlessHost&>(uikit::UiApplication::host());
}

// Runs the GUI's queue until `done` holds or the limit passes.
template <class F>
bool pumpUntil(F done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    headless().pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(uikit::UiApplication::init(uikit::UiApplication::HostKind::Headless, error)) << error;
    headless().setIdleLimit(std::chrono::milliseconds(5000));
  }

  // Builds the session and the window, shows it, and waits for the start-up.
  void open(bool waitForStart = true) {
    reporter_ =
        std::make_unique<AnalyticsReporter>(AnalyticsReporter::ClientPtr(&web, [](IWebLog*) {}), ReporterFacts{});
    InstallerSession::Options options;
    options.labels = &labels;
    options.makeClient = makeClient;
    options.logToStandardOutput = false;
    options.tempFolder = folders_.tempFolder();
    session_ = std::make_unique<InstallerSession>([this]() -> AnalyticsReporter& { return *reporter_; }, options);
    InstallUIMainWnd::Setup setup;
    setup.session = session_.get();
    setup.labels = &labels;
    setup.programsFolder = programs.path();
    setup.brandFolder = brand::kProductShortName;
    window = new InstallUIMainWnd(setup);
    ASSERT_TRUE(window->Create(nullptr, "Brevio Video Editor", 0, 0, 600, 400));
    window->CenterWindow();
    window->ShowWindow(true, true);
    driver = std::make_unique<uikit::TestDriver>(*window);
    if (waitForStart) {
      ASSERT_TRUE(pumpUntil([&] { return window->sessionStarted(); }));
    }
  }

  // The hits so far, once the queue has been sent.
  std::vector<std::string> hits() {
    EXPECT_TRUE(reporter_->waitUntilIdle(std::chrono::seconds(5))) << "the queue was not sent";
    return web.hits();
  }

  void TearDown() override {
    if (window) {
      // Leaving as the user would: a run under way is asked to stop, and the
      // GUI, now ending, no longer holds the install thread up.
      window->hostCloseRequested();
      window->EndInstallThread();
      session_->finish();
      window->Close();
      headless().pump();
    }
    uikit::UiApplication::shutdown();
  }

  qmtest::IsolatedUserFolders folders_;
  qmtest::ScopedEnv tracking_{"DO_NOT_TRACK", std::nullopt};
  qmtest::TempDir programs;
  RecordingWebLog web;
  ServiceClientFactory makeClient = makeUnreachableServiceClient;
  CMapLabelSource labels = localLabels();
  std::unique_ptr<AnalyticsReporter> reporter_;
  std::unique_ptr<InstallerSession> session_;
  InstallUIMainWnd* window = nullptr;
  std::unique_ptr<uikit::TestDriver> driver;
};

}  // namespace windowtest
