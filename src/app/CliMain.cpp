// qm-downloader-cli: the installer without a window. For now it runs the
// start-up: it loads the product configuration (service first, then the
// built-in configuration labels), opens the product's log and writes the
// start-up lines and the configuration dump, and reports the run's start
// and orderly end to the analytics service.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/LoadProductConfiguration.h"
#include "config/ProductLog.h"
#include "log/Log.h"
#include "platform/Folders.h"
#include "system/SystemInfo.h"
#include "telemetry/AnalyticsReporter.h"
#include "telemetry/EventCatalogue.h"

namespace {

void printUsage() {
  std::puts(
      "usage: qm-downloader-cli [--quiet]\n"
      "  Loads the product configuration, writes the start-up log and reports\n"
      "  the run's start and end to the analytics service (not with DO_NOT_TRACK=1).\n"
      "  --quiet  write the log to its file only");
}

// The maker's web service through the service client library; the stand-in
// answers as an unreachable service when no object can be made.
ServiceClientPtr makeWebServiceClient() {
  IWebLog* client = CreateExportObj();
  if (!client) return makeUnreachableServiceClient();
  return ServiceClientPtr(client, &DestroyExportObj);
}

}  // namespace

int main(int argc, char** argv) {
  bool toStandardOutput = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quiet") == 0) {
      toStandardOutput = false;
    } else {
      printUsage();
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }

  const CMapLabelSource labels = builtinConfigurationLabels();
  const StartupLabels ids = readStartupLabels(labels);
  const auto config = loadProductConfiguration(labels, ids, makeWebServiceClient);
  const std::string logPath = configureProductLog(*config, toStandardOutput);
  logStartupLines(*config, ids, FuntionImpl::GetFileVersionString(platform::ownProgramPath()));

  AnalyticsReporter& reporter = AnalyticsReporter::Instance();
  reporter.SetContext(config->Site_id, FuntionImpl::WideToUtf8(config->Software_name),
                      FuntionImpl::WideToAnsi(config->Download_url));
  reporter.SendEvent(events::kCrashRateStart.category, events::kCrashRateStart.action, "");
  // This front end ends right after start-up; it gives the sender a short,
  // bounded moment so the queued start event is not lost.
  reporter.waitUntilIdle(std::chrono::seconds(3));
  // Queued events are dropped at exit; the end of the run goes out at once.
  reporter.SendEvent(events::kCrashRateClose.category, events::kCrashRateClose.action, "", true);
  reporter.Shutdown();
  qm::log::flush();
  if (!logPath.empty()) std::printf("log: %s\n", logPath.c_str());
  return 0;
}
