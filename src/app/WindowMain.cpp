// qm-downloader: the windowed installer. One instance per user: a second
// start raises the first one's window and leaves before it opens a window or
// reaches a server. The main window is a view on the installer session; the
// message loop runs until the window asks to quit, then the install run is
// stopped, the session ends ("Close" is sent, the log flushed) and the
// process leaves.
//
// The single argument "debug" also shows the log lines on standard output;
// "--help", "-h" and "--version" answer and end. Any other command line is
// ignored (a desktop launcher may pass files or addresses): it is noted on
// standard error and the window opens.
#include <gdk/gdk.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Common/InstallUIMainWnd.h"
#include "InstallerPrograms.h"
#include "brand/Brand.h"
#include "config/LoadProductConfiguration.h"
#include "install/InstallerSession.h"
#include "log/Log.h"
#include "platform/CommandLine.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "system/CUnavailableFirewall.h"
#include "system/FirewallAuthorization.h"
#include "system/SystemInfo.h"
#include "telemetry/AnalyticsReporter.h"
#include "uikit/frame/SingleInstance.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/host/GtkHost.h"

namespace {

std::string helpFooter() {
  std::string footer =
      "The installer's window: pick the install folder and the two consents, press\n"
      "Install; the product is downloaded, verified and installed silently, and\n"
      "Start opens it. One installer runs per user: a second start brings the\n"
      "first one's window to the front. \"debug\" also shows the log on standard\n"
      "output; any other arguments are ignored. qm-downloader-cli installs from a\n"
      "terminal instead.\n"
      "\n" +
      analyticsHelpText() +
      "\n"
      "Exit status:\n"
      "  0    the window was closed (installed or not)\n"
      "  1    no display to show the window on, or the window could not be built\n"
      "  130  stopped by Ctrl-C, 143 stopped by SIGTERM";
  return footer;
}

// The window is gone when the session ends. Stopping the install run and
// ending the session (which bounds "Close" and the queue itself, about 2.5 s)
// get this long together before the process leaves without them, whatever
// hangs: the process is gone within 3 s of its last window.
constexpr std::chrono::milliseconds kLeaveLimit{2800};

// Before the log exists, so on standard error (a desktop keeps it in its
// journal), each argument quoted and shown printable.
void noteIgnoredArguments(int argc, char** argv) {
  std::string line = "qm-downloader: ignored the command line:";
  for (int i = 1; i < argc; ++i) line += " \"" + platform::printableText(argv[i]) + "\"";
  (void)std::fprintf(stderr, "%s\n", line.c_str());  // a note only
}

// The one word the program takes, "debug", exactly; --help and --version as
// every program of ours answers them (their exit code comes back). Nothing
// else is refused.
std::optional<int> readCommandLine(int argc, char** argv, bool& debug) {
  debug = argc == 2 && std::strcmp(argv[1], "debug") == 0;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
                    std::strcmp(argv[1], "--version") == 0)) {
    CLI::App app("The installer of " + std::string(brand::kProductName) + ", in a window.", "qm-downloader");
    platform::cli::prepare(app, helpFooter());
    return platform::cli::parse(app, argc, argv);
  }
  if (argc > 1 && !debug) noteIgnoredArguments(argc, argv);
  return std::nullopt;
}

// How the process leaves once its window is gone, from the end of the message
// loop or from the transition window: the install run stopped, the session
// ended (within a limit), no static destructors under live threads.
class Leaving {
 public:
  Leaving(InstallerSession& session, SessionStopSignals& signals, std::unique_ptr<uikit::SingleInstance>& instance)
      : session_(session), signals_(signals), instance_(instance) {}
  void setWindow(InstallUIMainWnd* window) { window_ = window; }

  int leave(int code) {
    // The window is hidden (a stop signal ends the loop with it still
    // shown), and the display is told now: the waits below run without the
    // message loop, which would otherwise pass the request on.
    if (window_ != nullptr) window_->ShowWindow(false, false);
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
    // From here on a new start opens a window of its own instead of raising
    // this one.
    instance_.reset();
    const auto deadline = std::chrono::steady_clock::now() + kLeaveLimit;
    // The install run winds down (its task-info file saved) while the
    // session's end goes out.
    auto stopping = std::async(std::launch::async, [window = window_] {
      if (window != nullptr) window->EndInstallThread();
    });
    auto ending = std::async(std::launch::async, [this] { return session_.finish(); });
    const bool stopped = stopping.wait_until(deadline) == std::future_status::ready;
    const bool ended = ending.wait_until(deadline) == std::future_status::ready;
    const bool senderEnded = ended && ending.get();
    signals_.reach(nullptr);
    qm::log::flush();
    (void)std::fflush(nullptr);  // nothing is left to tell a failure to
    // A thread still at work (the install run, the reporter's sender, a
    // hit) uses the settings, the registry and the log: no static
    // destructors under it, and no waiting for it either.
    if (!stopped || !senderEnded) std::_Exit(code);
    return code;
  }

 private:
  InstallerSession& session_;
  SessionStopSignals& signals_;
  std::unique_ptr<uikit::SingleInstance>& instance_;
  InstallUIMainWnd* window_ = nullptr;
};

// The GTK host with the desktop entry's id, made the kit's host; false (and
// a line on standard error) without a display.
bool startTheKit() {
  std::string error;
  auto gtk = uikit::GtkHost::create(error);
  // Docks match the window to its desktop entry by this name.
  if (gtk) gtk->setApplicationId(brand::kAppId);
  if (gtk && uikit::UiApplication::init(std::move(gtk))) return true;
  // The exit code tells it too.
  (void)std::fprintf(stderr,
                     "qm-downloader: no display to show the installer on (%s); qm-downloader-cli installs "
                     "from a terminal\n",
                     error.c_str());
  return false;
}

int runInstallerWindow(int argc, char** argv) {
  // Before any thread starts: Ctrl-C and SIGTERM end the program as its
  // close button would.
  SessionStopSignals stopSignals([] { uikit::UiApplication::postQuitMessage(0); });
  bool debug = false;
  if (const auto ended = readCommandLine(argc, argv, debug)) return *ended;

  auto instance = std::make_unique<uikit::SingleInstance>("qm-downloader");
  if (instance->acquire() == uikit::SingleInstance::Result::Raised) return 0;

  // The program's own entry among the firewall's authorised programs; the
  // installer runs whether or not it could be made. Its lines show with
  // "debug" only.
  CUnavailableFirewall firewall;
  FuntionImpl::AuthorizeOwnProgramInFirewall(firewall, [debug](std::string_view line) {
    if (debug) FuntionImpl::WriteFirewallLine(line);
  });
  if (!startTheKit()) return 1;

  // The configuration labels are the window's own controls: it hands them to
  // the session before the session starts.
  const std::unique_ptr<InstallerSession> session = makeProgramSession(nullptr, debug, stopSignals);
  Leaving leaving(*session, stopSignals, instance);
  InstallUIMainWnd::Setup setup;
  setup.session = session.get();
  setup.brandFolder = brand::kProductShortName;
  setup.programsFolder = platform::programFilesFolder();
  setup.endProcess = [&leaving](int code) {
    leaving.leave(code);
    std::_Exit(code);
  };
  // Windows delete themselves when they are destroyed; this one lives until
  // the process ends.
  auto* window = new InstallUIMainWnd(std::move(setup));
  if (!window->Create(nullptr, brand::kProductName, 0, 0, 600, 400)) {
    delete window;
    (void)std::fprintf(stderr, "qm-downloader: the installer window could not be built\n");  // and exit code 1
    return 1;
  }
  leaving.setWindow(window);
  window->CenterWindow();
  window->ShowWindow(true, true);
  if (stopSignals.received() == 0) uikit::UiApplication::runMessageLoop();

  // The window lives until the process ends, and with it the threads of
  // the kit that serve it (its image decoder): the process leaves without
  // static destructors, its session already ended and its log flushed.
  std::_Exit(leaving.leave(stopSignals.exitCode()));
}

}  // namespace

int main(int argc, char** argv) {
  return platform::cli::runGuarded("qm-downloader", runInstallerWindow, argc, argv);
}
