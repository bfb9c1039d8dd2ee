// qm-downloader-cli: the installer without a window, a terminal view on the
// installer session: the session's start-up, the checks before an install
// and the install road, then an exit code per outcome.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "CTerminalView.h"
#include "config/LoadProductConfiguration.h"
#include "install/InstallerSession.h"
#include "language/LanguageTable.h"
#include "platform/Folders.h"
#include "platform/StopSignals.h"
#include "platform/Text.h"
#include "system/SystemInfo.h"
#include "telemetry/AnalyticsReporter.h"

namespace {

void printUsage() {
  std::puts(
      "usage: qm-downloader-cli [--quiet] [--install-folder DIR] [--language INDEX|CODE] [--yes]\n"
      "                         [--startup-only]\n"
      "  Loads the product configuration, downloads, verifies and silently installs\n"
      "  the product, and reports the run to the analytics service (not with\n"
      "  DO_NOT_TRACK set).\n"
      "  --quiet               write the log to its file only\n"
      "  --install-folder DIR  install below DIR (default: the programs folder)\n"
      "  --language L          0..15 or a code (en, ja, zhcn, es, de, fr, ru, pt, ar,\n"
      "                        it, zhtw, ko, nl, id, tr, hi); default from the locale\n"
      "  --yes                 do not wait for Enter after a message\n"
      "  --startup-only        stop after the start-up (configuration, log, start event)\n"
      "exit codes: 0 installed, 1 download failed, 2 usage, 3 signature not valid,\n"
      "  4 set-up failed, timed out or could not start, 5 a check before the install refused\n"
      "  (product running, too little space, folder not creatable), download folder\n"
      "  or other failure; 130 and 143 stopped by Ctrl-C or SIGTERM (a download is\n"
      "  kept and resumed by the next run)");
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

// The maker's web service through the service client library; the stand-in
// answers as an unreachable service when no object can be made.
ServiceClientPtr makeWebServiceClient() {
  IWebLog* client = CreateExportObj();
  if (!client) return makeUnreachableServiceClient();
  return ServiceClientPtr(client, &DestroyExportObj);
}

}  // namespace

int main(int argc, char** argv) {
  // First, before any thread starts: Ctrl-C and SIGTERM then ask the session
  // to stop instead of reaching the log's crash handler.
  // The session the signals reach; the lock keeps it alive while a signal's
  // request is under way.
  std::mutex runningLock;
  InstallerSession* running = nullptr;
  platform::StopSignals stopSignals([&](int) {
    std::lock_guard lock(runningLock);
    if (running != nullptr) running->requestStop();
  });
  bool toStandardOutput = true;
  bool answerYes = false;
  bool startupOnly = false;
  const std::string defaultFolder = platform::programFilesFolder();
  std::string installFolder = defaultFolder;
  std::optional<int> chosenLanguage;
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
    } else if (std::strcmp(argv[i], "--language") == 0 && hasValue && language::indexOf(argv[i + 1]) >= 0) {
      chosenLanguage = language::indexOf(argv[++i]);
    } else {
      printUsage();
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }

  const CMapLabelSource labels = builtinConfigurationLabels();
  InstallerSession::Options options;
  options.labels = &labels;
  options.makeClient = makeWebServiceClient;
  options.logToStandardOutput = toStandardOutput;
  options.programVersion = FuntionImpl::GetFileVersionString(platform::ownProgramPath());
  // The entry point alone touches the process-wide reporter; the session
  // asks for it once the configuration is loaded.
  InstallerSession session([]() -> AnalyticsReporter& { return AnalyticsReporter::Instance(); }, std::move(options));
  {
    std::lock_guard lock(runningLock);
    running = &session;
  }
  if (stopSignals.received() != 0) session.requestStop();
  const InstallerSession::Startup startup = session.start();
  // The start-up language is applied as the window applies it; a language
  // asked for on the command line then as a choice in the list would be.
  session.languageApplied(startup.languageIndex);
  const int language = chosenLanguage.value_or(startup.languageIndex);
  if (language != startup.languageIndex) session.languageApplied(language);

  const CConfigure& config = session.configuration();
  CTerminalView view(installFolder, config.Software_name, language, answerYes);
  CInstallRoad::Result result;
  result.outcome = CInstallRoad::Outcome::Installed;
  bool refused = false;
  if (!startupOnly) {
    // The window's consent box starts ticked; the folder is the default
    // unless --install-folder named another.
    session.installClicked(true, language, installFolder != defaultFolder);
    refused = !session.stopRequested() && !session.runChecks(view);
    if (!refused && !session.stopRequested()) {
      RoadInputs inputs;
      inputs.languageIndex = language;
      inputs.installLabelTemplate = "%0.f%%";
      inputs.installFolder = view.GetInstallFolder();
      inputs.productPageUrl = session.productPageUrl(language);
      result = session.runRoad(view, inputs);
    }
  }
  const bool senderEnded = session.finish();
  // Both paths carry the product's name or version, which a server chose.
  if (!startup.logPath.empty()) std::printf("log: %s\n", platform::printableText(startup.logPath).c_str());
  {
    std::lock_guard lock(runningLock);
    running = nullptr;
  }
  int code = startupOnly ? 0 : refused ? 5 : exitCodeFor(result.outcome);
  if (stopSignals.received() != 0) code = stopSignals.exitCode();
  if (refused) {
    std::printf("outcome: 5, install not started\n");
  } else if (!startupOnly) {
    std::printf("outcome: %d, download result %d, %lld bytes, setup %s\n", code, toInt(result.downloadResult),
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
