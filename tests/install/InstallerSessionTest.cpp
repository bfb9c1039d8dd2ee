// The session's start-up as a window runs it: off the GUI thread, with the
// skin's labels when the service cannot be reached, the start-up language
// from the locale, and the once-per-machine marker.
#include <gtest/gtest.h>

#include <future>
#include <thread>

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

}  // namespace
