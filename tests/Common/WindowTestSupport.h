// Shared pieces of the window tests: a service client that records the
// analytics hits it is asked to send, and a fixture with a headless host,
// an installer session whose service cannot be reached (the skin's labels
// then configure it), and the real main window over it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Common/InstallUIMainWnd.h"
#include "FakeServiceClient.h"
#include "SkinVariant.h"
#include "TestSupport.h"
#include "brand/Brand.h"
#include "config/ILabelSource.h"
#include "config/LoadProductConfiguration.h"
#include "config/SkinLabels.h"
#include "telemetry/AnalyticsReporter.h"
#include "uikit/core/TabLayout.h"
#include "uikit/frame/TestDriver.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/host/HeadlessHost.h"

namespace windowtest {

// The skin's configuration file with one label's text replaced.
inline std::string withLabel(std::string xml, const std::string& name, const std::string& text) {
  const std::string key = "name=\"" + name + "\" text=\"";
  const std::size_t at = xml.find(key);
  if (at == std::string::npos) throw std::runtime_error("no label " + name + " in the skin's configuration");
  const std::size_t begin = at + key.size();
  xml.replace(begin, xml.find('"', begin) - begin, text);
  return xml;
}

// The real skin with configuration labels changed (a scratch copy of the
// package; the window reads its labels from it). Unless a test names one,
// the product's process name is this test program's own: the running-product
// check must not see a test product that another test, run beside this one,
// has just started.
inline void useConfigurationLabels(const std::map<std::string, std::string>& changed) {
  std::string xml;
  commontest::realPackage()->read(std::string(kConfigurationLabelsFile), xml);
  if (changed.count("Process_name") == 0) {
    xml = withLabel(std::move(xml), "Process_name", "QmAbsent" + std::to_string(::getpid()) + ".exe");
  }
  for (const auto& [name, text] : changed) xml = withLabel(std::move(xml), name, text);
  commontest::useVariant({{std::string(kConfigurationLabelsFile), xml}});
}

// Download addresses on this machine where nothing listens: a run that gets
// that far fails at once and stays on 127.0.0.1.
inline const std::map<std::string, std::string> kLocalAddresses = {
    {"Download_url", "http://127.0.0.1:9/brevio_video_editor_setup.exe"},
    {"Extra_download_url", "http://127.0.0.1:9/extra/brevio_video_editor_setup.exe"},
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
    useConfigurationLabels(kLocalAddresses);
  }

  // Builds the session and the window, shows it, and waits for the start-up.
  void open(bool waitForStart = true) {
    reporter_ =
        std::make_unique<AnalyticsReporter>(AnalyticsReporter::ClientPtr(&web, [](IWebLog*) {}), ReporterFacts{});
    InstallerSession::Options options;
    options.makeClient = makeClient;
    options.logToStandardOutput = false;
    options.tempFolder = folders_.tempFolder();
    session_ = std::make_unique<InstallerSession>([this]() -> AnalyticsReporter& { return *reporter_; }, options);
    InstallUIMainWnd::Setup setup;
    setup.session = session_.get();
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
    commontest::useRealPackage();
    uikit::UiApplication::shutdown();
  }

  qmtest::IsolatedUserFolders folders_;
  qmtest::ScopedEnv tracking_{"DO_NOT_TRACK", std::nullopt};
  qmtest::TempDir programs;
  qmtest::FakeServiceClient web;  // records every hit
  ServiceClientFactory makeClient = makeUnreachableServiceClient;
  std::unique_ptr<AnalyticsReporter> reporter_;
  std::unique_ptr<InstallerSession> session_;
  InstallUIMainWnd* window = nullptr;
  std::unique_ptr<uikit::TestDriver> driver;
};

}  // namespace windowtest
