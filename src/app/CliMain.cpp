// qm-downloader-cli: the installer without a window, a terminal view on the
// installer session: the session's start-up, the checks before an install
// and the install road, then an exit code per outcome.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "CTerminalView.h"
#include "InstallerPrograms.h"
#include "brand/Brand.h"
#include "config/LoadProductConfiguration.h"
#include "install/InstallerSession.h"
#include "language/LanguageTable.h"
#include "platform/CommandLine.h"
#include "platform/Folders.h"
#include "platform/Locale.h"
#include "platform/Text.h"
#include "system/SystemInfo.h"
#include "telemetry/AnalyticsReporter.h"

namespace {

// What --help ends with (and so the manual page): the quiet terminal, what
// the run sends and how to stop it, the exit codes.
std::string platformFooter() {
  std::string footer =
      "By default the terminal shows a progress bar, the messages that need you and\n"
      "one line at the end; the log goes to its file only (--verbose shows it too).\n"
      "Failures and their messages go to standard error.\n"
      "\n"
      "A download is reused only when it is complete and verified: the next run\n"
      "keeps a finished, checked setup file; a partial download (a run stopped\n"
      "or failed during the download) is deleted and starts over.\n"
      "\n" +
      analyticsHelpText() +
      "\n"
      "Exit status:\n"
      "  0    installed (or --startup-only ended)\n"
      "  1    the download failed\n"
      "  2    usage error\n"
      "  3    the downloaded setup's signature is not valid\n"
      "  4    the setup failed, timed out or could not start\n"
      "  5    a check before the install refused (product running, too little\n"
      "       space, folder not creatable), download folder or other failure\n"
      "  6    another installer run is using the download folder; nothing was\n"
      "       touched (try again once it has ended)\n"
      "  130  stopped by Ctrl-C, 143 stopped by SIGTERM";
  return footer;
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
    case CInstallRoad::Outcome::FolderBusy:
      return 6;
    default:
      return 5;
  }
}

// What the command line asks for.
struct CliOptions {
  bool verbose = false;
  bool answerYes = false;
  bool startupOnly = false;
  std::string defaultFolder = platform::programFilesFolder();
  std::string installFolder = defaultFolder;
  std::optional<int> chosenLanguage;
};

// The options, or the exit code of a command line that ends here (--help,
// --version, a bad argument).
std::optional<int> parseCommandLine(int argc, char** argv, CliOptions& o) {
  CLI::App app("Downloads, verifies and silently installs the product, then reports the run.", "qm-downloader-cli");
  platform::cli::prepare(app, platformFooter());
  app.add_flag("-v,--verbose", o.verbose, "also show the log's lines on the terminal");
  // Quiet is the default now; the switch stays for scripts that pass it.
  bool quiet = false;
  app.add_flag("--quiet", quiet, "show no log lines (the default)");
  app.add_option("--install-folder", o.installFolder, "install below DIR (default: the programs folder)")
      ->type_name("DIR");
  app.add_option_function<std::string>(
         "--language", [&o](const std::string& value) { o.chosenLanguage = language::indexOf(value); },
         "0..15 or a code (en, ja, zhcn, es, de, fr, ru, pt, ar, it, zhtw, ko, nl, id, tr, hi); default from "
         "the locale")
      ->type_name("L")
      ->check(CLI::Validator(
          [](std::string& value) {
            return language::indexOf(value) >= 0 ? std::string() : "'" + value + "' is not a language of the list";
          },
          ""));
  app.add_flag("-y,--yes", o.answerYes, "do not wait for Enter after a message");
  app.add_flag("--startup-only", o.startupOnly, "stop after the start-up (configuration, log, start event)");
  return platform::cli::parse(app, argc, argv);
}

// The session's start-up, which asks the service and may be kept waiting: a
// stop meanwhile ends the run at once, without waiting for the answer.
InstallerSession::Startup startUp(InstallerSession& session, SessionStopSignals& stopSignals,
                                  const std::string& stoppedLine) {
  std::promise<InstallerSession::Startup> started;
  std::future<InstallerSession::Startup> startingUp = started.get_future();
  session.startAsync([&started](const InstallerSession::Startup& s) { started.set_value(s); });
  while (startingUp.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    if (stopSignals.received() == 0) continue;
    session.finish();  // flushes the log; the start-up is not waited for
    // The exit code tells the stop whatever standard error can still take.
    (void)std::fprintf(stderr, "%s\n", stoppedLine.c_str());
    (void)std::fflush(nullptr);
    std::_Exit(stopSignals.exitCode());
  }
  return startingUp.get();
}

// The install as the window's Install click runs it: its events, the checks,
// the road. The exit code of its outcome.
int install(InstallerSession& session, CTerminalView& view, const CliOptions& o, int language) {
  // The window's consent box starts ticked; the folder is the default
  // unless --install-folder named another.
  // A stop (its signal's exit code replaces this one) ends the run between
  // the steps too.
  session.installClicked(true, language, o.installFolder != o.defaultFolder);
  if (session.stopRequested()) return 0;
  if (!session.runChecks(view)) return 5;
  if (session.stopRequested()) return 0;
  RoadInputs inputs;
  inputs.languageIndex = language;
  // The window's progress label, as plain text.
  inputs.installLabelTemplate = view.text("install_label");
  inputs.installFolder = view.GetInstallFolder();
  inputs.productPageUrl = session.productPageUrl(language);
  return exitCodeFor(session.runRoad(view, inputs).outcome);
}

int runTerminalInstaller(int argc, char** argv) {
  // First, before any thread starts: Ctrl-C and SIGTERM then ask the session
  // to stop instead of reaching the log's crash handler.
  SessionStopSignals stopSignals;
  CliOptions o;
  if (const auto ended = parseCommandLine(argc, argv, o)) return *ended;

  const CMapLabelSource labels = linkedConfigurationLabels();
  const std::unique_ptr<InstallerSession> session = makeProgramSession(&labels, o.verbose, stopSignals);
  // The line a stop ends with, in the language the run would speak.
  const int likelyLanguage =
      o.chosenLanguage.value_or(language::countryFor(platform::userDefaultUiLanguage()).languageIndex);
  const std::string stoppedLine =
      CTerminalView(o.installFolder, "", likelyLanguage, {}, false).text("terminal_stopped");
  stopSignals.setLastWords(stoppedLine);
  const InstallerSession::Startup startup = startUp(*session, stopSignals, stoppedLine);
  // The start-up language is applied as the window applies it; a language
  // asked for on the command line then as a choice in the list would be.
  session->languageApplied(startup.languageIndex);
  const int language = o.chosenLanguage.value_or(startup.languageIndex);
  if (language != startup.languageIndex) session->languageApplied(language);

  CTerminalView::Streams streams;
  streams.barOnOut = isatty(STDOUT_FILENO) == 1;
  streams.askOnInput = !o.answerYes && isatty(STDIN_FILENO) == 1;
  CTerminalView view(o.installFolder, session->configuration().Software_name, language, streams, o.verbose);
  int code = o.startupOnly ? 0 : install(*session, view, o, language);
  const bool senderEnded = session->finish();
  stopSignals.reach(nullptr);
  if (stopSignals.received() != 0) code = stopSignals.exitCode();
  // The one line at the end: the road has shown the result or the failure;
  // a stop and the log of a failure are said here.
  if (stopSignals.received() != 0) {
    view.showStopped();
  } else if (!startup.logPath.empty() && (code != 0 || o.verbose)) {
    view.showLogFile(startup.logPath, code != 0);
  }
  if (!senderEnded) {
    // The analytics sender is still inside a request and uses the settings,
    // the registry and the log: static destructors must not run under it.
    (void)std::fflush(nullptr);  // the exit code is the result
    std::_Exit(code);
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  return platform::cli::runGuarded("qm-downloader-cli", runTerminalInstaller, argc, argv);
}
