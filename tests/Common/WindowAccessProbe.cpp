// The installer's real windows in a real GTK window, for the AT-SPI test:
// the main window over a session whose service cannot be reached (the skin's
// labels configure it, no address leaves this machine), driven from
// standard input through the operations the install road calls, one command
// a line:
//   install            the install page, the bar at 37 %
//   finish             the finish page, as after a successful install
//   retry              the retry page, as after a failed one
//   box K              the message box of kind K (returns when it closes)
//   quit               the end
// It prints "ready" once the window shows and "done <command>" after each.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "Common/InstallUIMainWnd.h"
#include "brand/Brand.h"
#include "config/LoadProductConfiguration.h"
#include "install/RoadText.h"
#include "language/LanguageText.h"
#include "telemetry/AnalyticsReporter.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/host/GtkHost.h"

namespace {

// The test that reads the probe takes a line that never came as a failure.
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  (void)std::fflush(stdout);
}

void run(InstallUIMainWnd& window, const std::string& command) {
  if (command == "install") {
    window.ShowInstallPage();
    const std::string label = language::LoadLanguageText("install_page", "install_label", window.languageIndex());
    window.SetInstallProgress(37, road::formatLabel(label, 37.0));
  } else if (command == "finish") {
    window.EnterFinishState(true);
    window.Restore();
  } else if (command == "retry") {
    window.ShowInstallFailure();
    window.EnterFinishState(false);
    window.Restore();
  } else if (command.rfind("box ", 0) == 0) {
    window.ShowMessage(static_cast<MessageKind>(std::stoi(command.substr(4))));
  } else if (command == "quit") {
    uikit::UiApplication::postQuitMessage(0);
  }
}

}  // namespace

int main() {
  std::string error;
  auto gtk = uikit::GtkHost::create(error);
  if (!gtk || !uikit::UiApplication::init(std::move(gtk))) {
    (void)std::fprintf(stderr, "no GTK host: %s\n", error.c_str());  // and exit code 3
    return 3;
  }
  // The window reads the skin's configuration labels; the probe never gets
  // as far as a download, and its service does not answer.
  AnalyticsReporter reporter(makeUnreachableServiceClient(), ReporterFacts{});
  InstallerSession::Options options;
  options.makeClient = makeUnreachableServiceClient;
  options.logToStandardOutput = false;
  InstallerSession session([&reporter]() -> AnalyticsReporter& { return reporter; }, options);
  InstallUIMainWnd::Setup setup;
  setup.session = &session;
  setup.brandFolder = brand::kProductShortName;
  setup.programsFolder = "/opt";
  auto* window = new InstallUIMainWnd(setup);
  if (!window->Create(nullptr, brand::kProductName, 0, 0, 600, 400)) return 4;
  window->CenterWindow();
  window->ShowWindow(true, true);
  const std::string windowClass = window->GetWindowClassName();
  uikit::UiApplication::post([] { say("ready"); });
  // Commands come from another thread; each runs on the GUI thread, which
  // a box's modal loop keeps serving.
  std::thread reader([windowClass] {
    std::string line;
    while (std::getline(std::cin, line)) {
      uikit::UiApplication::post([windowClass, line] {
        if (auto* w = dynamic_cast<InstallUIMainWnd*>(uikit::WindowFrame::FindWindow(windowClass))) run(*w, line);
        say("done " + line);
      });
      if (line == "quit") break;
    }
  });
  // The test's own limit comes first; this one only ends a forgotten probe.
  uikit::UiApplication::host().addTimer(120000, [] { uikit::UiApplication::postQuitMessage(5); });
  const int code = uikit::UiApplication::runMessageLoop();
  window->EndInstallThread();
  session.finish();
  reader.detach();
  std::_Exit(code);
}
