// qm-downloader-cli: the installer without a window. It runs the start-up
// (product configuration from the service, else the built-in labels; the
// product's log; the reporter's context and start event), then the checks
// before an install and the install road with a terminal view, and exits
// with a code per outcome.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CTerminalView.h"
#include "config/LoadProductConfiguration.h"
#include "config/ProductLog.h"
#include "install/CInstallRoad.h"
#include "install/CPreInstallChecks.h"
#include "log/Log.h"
#include "platform/Folders.h"
#include "platform/Locale.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "system/SystemInfo.h"
#include "telemetry/AnalyticsReporter.h"
#include "telemetry/EventCatalogue.h"

namespace {

#ifndef QM_LANGUAGE_DIR
#define QM_LANGUAGE_DIR ""
#endif

void printUsage() {
  std::puts(
      "usage: qm-downloader-cli [--quiet] [--install-folder DIR] [--language INDEX|CODE] [--yes]\n"
      "                         [--startup-only]\n"
      "  Loads the product configuration, downloads, verifies and silently installs\n"
      "  the product, and reports the run to the analytics service (not with\n"
      "  DO_NOT_TRACK=1).\n"
      "  --quiet               write the log to its file only\n"
      "  --install-folder DIR  install below DIR (default: the programs folder)\n"
      "  --language L          0..15 or a code (en, ja, zhcn, es, de, fr, ru, pt, ar,\n"
      "                        it, zhtw, ko, nl, id, tr, hi); default from the locale\n"
      "  --yes                 do not wait for Enter after a message\n"
      "  --startup-only        stop after the start-up (configuration, log, start event)\n"
      "  The language texts are read from the setting language_dir (default: the\n"
      "  skin/language folder of the source tree).\n"
      "exit codes: 0 installed, 1 download failed, 2 usage, 3 signature not valid,\n"
      "  4 set-up failed, timed out or could not start, 5 a check before the install refused\n"
      "  (product running, too little space, folder not creatable), download folder\n"
      "  or other failure");
}

// The user's language as an index of the language table.
int localeLanguageIndex() {
  const std::uint16_t id = platform::userDefaultUiLanguage();
  if (id == 0x0404 || id == 0x0c04 || id == 0x1404) return 10;
  switch (id & 0x3ff) {
    case 0x11:
      return 1;
    case 0x04:
      return 2;
    case 0x0a:
      return 3;
    case 0x07:
      return 4;
    case 0x0c:
      return 5;
    case 0x19:
      return 6;
    case 0x16:
      return 7;
    case 0x01:
      return 8;
    case 0x10:
      return 9;
    case 0x12:
      return 11;
    case 0x13:
      return 12;
    case 0x21:
      return 13;
    case 0x1f:
      return 14;
    case 0x39:
      return 15;
    default:
      return 0;
  }
}

int exitCodeFor(CInstallRoad::Outcome outcome) {
  switch (outcome) {
    case CInstallRoad::Outcome::Installed:
      return 0;
    case CInstallRoad::Outcome::DownloadFailed:
      return 1;
    case CInstallRoad::Outcome::SignatureFailed:
      return 3;
    case CInstallRoad::Outcome::SetupTimedOut:
    case CInstallRoad::Outcome::SetupFailed:
      return 4;
    default:
      return 5;
  }
}

// The checks the window runs when Install is pressed, in its order: the
// running product, then the install folder (space, creation, pending rename);
// the product's service is stopped only when both pass, and its status does
// not stop the install. A refusal has shown its message through the view.
bool preInstallChecksPass(const CConfigure& config, IInstallView& view, IEventSink& events) {
  CPreInstallChecks checks(config, view, events);
  if (!checks.AppIsRunning() || !checks.prepareInstallFolder()) return false;
  checks.stopProductService();
  return true;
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
  bool answerYes = false;
  bool startupOnly = false;
  std::string installFolder = platform::programFilesFolder();
  int language = localeLanguageIndex();
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--quiet") == 0) {
      toStandardOutput = false;
    } else if (std::strcmp(argv[i], "--yes") == 0) {
      answerYes = true;
    } else if (std::strcmp(argv[i], "--startup-only") == 0) {
      startupOnly = true;
    } else if (std::strcmp(argv[i], "--install-folder") == 0 && hasValue) {
      installFolder = argv[++i];
    } else if (std::strcmp(argv[i], "--language") == 0 && hasValue &&
               (language = CTerminalView::languageIndexOf(argv[i + 1])) >= 0) {
      ++i;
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

  std::string languageFolder = platform::setting("language_dir", QM_LANGUAGE_DIR);
  if (!languageFolder.empty() && languageFolder.back() != '/') languageFolder += '/';
  CTerminalView view(installFolder, config->Software_name, language, answerYes, languageFolder);
  CInstallRoad::Result result;
  result.outcome = CInstallRoad::Outcome::Installed;
  bool refused = false;
  if (!startupOnly) {
    refused = !preInstallChecksPass(*config, view, reporter);
    if (!refused) result = CInstallRoad(*config, ids.downloaderId, view, reporter).run();
  }
  // Queued events go out before the end; the wait is bounded.
  reporter.waitUntilIdle(std::chrono::seconds(3));
  // Queued events are dropped at exit; the end of the run goes out at once.
  reporter.SendEvent(events::kCrashRateClose.category, events::kCrashRateClose.action, "", true);
  const bool senderEnded = reporter.Shutdown();
  qm::log::flush();
  // Both paths carry the product's name or version, which a server chose.
  if (!logPath.empty()) std::printf("log: %s\n", platform::printableText(logPath).c_str());
  const int code = startupOnly ? 0 : refused ? 5 : exitCodeFor(result.outcome);
  if (refused) {
    std::printf("outcome: 5, install not started\n");
  } else if (!startupOnly) {
    std::printf("outcome: %d, download result %d, %lld bytes, setup %s\n", code, result.downloadResult,
                static_cast<long long>(view.lastDownloaded()), platform::printableText(result.setupFile).c_str());
  }
  if (!senderEnded) {
    // The analytics sender is still inside a request and uses the settings,
    // the registry and the log: static destructors must not run under it.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
