// The session's start-up as a window runs it: off the GUI thread, with the
// skin's labels when the service cannot be reached, the start-up language
// from the locale, and the once-per-machine marker. Its end within bounds
// when the service or the collector does not answer.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "FakeServices.h"
#include "HostileServer.h"
#include "SkinConfiguration.h"
#include "TestSupport.h"
#include "config/LoadProductConfiguration.h"
#include "install/InstallerSession.h"
#include "log/Log.h"
#include "system/SystemInfo.h"
#include "telemetry/AnalyticsReporter.h"

namespace {

TEST(InstallerSession, StartsOffTheCallersThreadWithTheSkinLabels) {
  qmtest::IsolatedUserFolders folders;
  qmtest::ScopedEnv locale("LC_ALL", "es_MX.UTF-8");
  qm::log::LogCapture log;
  AnalyticsReporter reporter(AnalyticsReporter::ClientPtr(nullptr, [](IWebLog*) {}), ReporterFacts{});
  const CMapLabelSource labels = qmtest::stagedConfigurationLabels();
  InstallerSession::Options options;
  options.labels = &labels;
  options.makeClient = makeUnreachableServiceClient;
  options.logToStandardOutput = false;
  options.screen = InstallerSession::Screen{2560, 1440, 2.0};
  InstallerSession session([&]() -> AnalyticsReporter& { return reporter; }, options);

  std::promise<std::pair<std::thread::id, InstallerSession::Startup>> done;
  auto result = done.get_future();
  session.startAsync([&](const InstallerSession::Startup& startup) {
    done.set_value({std::this_thread::get_id(), startup});
  });
  ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const auto [thread, startup] = result.get();
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_TRUE(session.started());
  EXPECT_EQ(session.configuration().LoadOrigin, CConfigure::kOriginSkin);
  EXPECT_EQ(startup.languageIndex, 3);
  EXPECT_EQ(startup.country, "Mexico");
  EXPECT_EQ(log.count(" Screen: 2560*1440, 2"), 1u);
  EXPECT_EQ(FuntionImpl::ReadRegistryString(platform::registry::Root::LocalMachine, InstallerSession::kMachineMarkerKey,
                                            InstallerSession::kMachineMarkerValue),
            "1");
  EXPECT_TRUE(session.finish());
}

ServiceClientPtr realClient() {
  return ServiceClientPtr(CreateExportObj(), &DestroyExportObj);
}

// Closing (or a stop signal) while the configuration is asked for: the end
// does not wait for a service that does not answer.
TEST(InstallerSession, FinishDoesNotWaitForAStartUpThatHangsOnTheService) {
  qmtest::IsolatedUserFolders folders;
  auto silent = std::make_unique<qmtest::HostileServer>(qmtest::HostileServer::Options{});
  qmtest::ScopedEnv service("QM_SERVICE_FALLBACK_URL", silent->base() + "/svc");
  qmtest::ScopedEnv noTrack("DO_NOT_TRACK", "1");
  AnalyticsReporter reporter(AnalyticsReporter::ClientPtr(nullptr, [](IWebLog*) {}), ReporterFacts{});
  const CMapLabelSource labels = qmtest::stagedConfigurationLabels();
  InstallerSession::Options options;
  options.labels = &labels;
  options.makeClient = realClient;
  options.logToStandardOutput = false;
  InstallerSession session([&]() -> AnalyticsReporter& { return reporter; }, options);
  session.startAsync({});
  for (int i = 0; i < 500 && silent->requests() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(silent->requests(), 1);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(session.finish());  // the start-up is still under way: leave without destructors
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_FALSE(session.started());
  silent.reset();  // the start-up's remaining attempts fail at once; the session joins it
}

// The end of a session against a collector that never answers: "Close"
// goes out at once beside the queued hit that hangs, and the whole end
// stays within its limits (1 s for "Close", 2 s for the queue, 0.5 s for
// the reporter to stop) instead of one hit limit per queued event.
TEST(InstallerSession, FinishEndsWithinItsLimitsWhenTheCollectorDoesNotAnswer) {
  qmtest::IsolatedUserFolders folders;
  qmtest::FakeServices service;
  service.setBody("/svc/QueryDownloader", "<Downloader><Software_name>Brevio</Software_name></Downloader>");
  qmtest::HostileServer silent({});
  const std::string dead = "http://127.0.0.1:" + std::to_string(qmtest::closedPort());
  qmtest::ScopedEnv env[] = {{"QM_REGISTRY_DIR", folders.registryFolder()},
                             {"QM_SERVICE_LIST_URL", dead + "/list.txt"},
                             {"QM_SERVICE_FALLBACK_URL", service.base() + "/svc"},
                             {"QM_LOCATION_URL", dead + "/csv"},
                             {"QM_COLLECT_URL", silent.base() + "/collect"},
                             {"QM_TEST_ANALYTICS_HIT_TIMEOUT_MS", "3000"},
                             {"DO_NOT_TRACK", std::nullopt}};
  AnalyticsReporter reporter(AnalyticsReporter::ClientPtr(CreateExportObj(), &DestroyExportObj),
                             ReporterFacts{"2.5.0.1", "Debian 64bit", "English", "United States"});
  const CMapLabelSource labels = qmtest::stagedConfigurationLabels();
  InstallerSession::Options options;
  options.labels = &labels;
  options.makeClient = realClient;
  options.logToStandardOutput = false;
  InstallerSession session([&]() -> AnalyticsReporter& { return reporter; }, options);
  session.start();
  session.installClicked(true, 0, false);
  for (int i = 0; i < 500 && silent.requests() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(silent.requests(), 1);  // the sender hangs in its first hit

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(session.finish());  // hits still under way: leave without destructors
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(2700));
  EXPECT_EQ(silent.requests(), 2);  // the queued hit and "Close"
}

}  // namespace
