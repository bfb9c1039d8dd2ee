// The installer's main window never waits: the real window (GTK host) over a
// real session, measured three ways. Run by bench/window.sh, which starts the
// local services and the X server and sets the environment.
//
//   qm-window-bench probe        Install, then a 10 ms timer on the GUI thread
//                                until the road has ended: how late its ticks
//                                come (p50, p99, max) while the road downloads.
//   qm-window-bench transitions  the same timer while the install page's
//                                carousel runs a dozen slide transitions.
//   qm-window-bench first-paint  process start to the first painted frame,
//                                median of 7 starts (the service never answers).
//   qm-window-bench close        a click on the close button (after the road,
//                                so it quits without asking) to the window
//                                being hidden, and on to the process's end
//                                (the collector never answers).
// Goals: p99 lateness <= 20 ms; first paint <= 150 ms; hidden <= 100 ms.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Common/InstallUIMainWnd.h"
#include "brand/Brand.h"
#include "config/LoadProductConfiguration.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "telemetry/AnalyticsReporter.h"
#include "uikit/frame/TestDriver.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/host/GtkHost.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

long long nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

ServiceClientPtr makeWebServiceClient() {
  IWebLog* client = CreateExportObj();
  if (!client) return makeUnreachableServiceClient();
  return ServiceClientPtr(client, &DestroyExportObj);
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// A 10 ms timer on the GUI thread that notes how late each tick comes: a
// GUI thread held up anywhere shows as lateness.
class LatenessProbe {
 public:
  LatenessProbe()
      : timer_(uikit::UiApplication::host().addTimer(10, [this] {
          const long long now = nowNs();
          if (last_) late_.push_back(std::max(0.0, (now - last_) / 1e6 - 10.0));
          last_ = now;
        })) {}
  ~LatenessProbe() { stop(); }
  LatenessProbe(const LatenessProbe&) = delete;
  LatenessProbe& operator=(const LatenessProbe&) = delete;

  void stop() {
    if (timer_ == 0) return;
    uikit::UiApplication::host().removeTimer(timer_);
    timer_ = 0;
  }
  // "N ticks of a 10 ms timer: lateness p50 …, p99 …, max …"
  std::string summary() const {
    return platform::formatText("%zu ticks of a 10 ms timer: lateness p50 %.1f ms, p99 %.1f ms, max %.1f ms",
                                late_.size(), percentile(late_, 0.5), percentile(late_, 0.99),
                                late_.empty() ? 0.0 : *std::max_element(late_.begin(), late_.end()));
  }

 private:
  std::vector<double> late_;
  long long last_ = 0;
  unsigned timer_;
};

// The program's own set-up, as qm-downloader makes it.
struct Installer {
  std::unique_ptr<InstallerSession> session;
  InstallUIMainWnd* window = nullptr;

  bool open() {
    std::string error;
    auto gtk = uikit::GtkHost::create(error);
    if (!gtk || !uikit::UiApplication::init(std::move(gtk))) {
      (void)std::fprintf(stderr, "no GTK host: %s\n", error.c_str());  // the result tells it too
      return false;
    }
    InstallerSession::Options options;
    options.makeClient = makeWebServiceClient;
    options.logToStandardOutput = false;
    session = std::make_unique<InstallerSession>([]() -> AnalyticsReporter& { return AnalyticsReporter::Instance(); },
                                                 options);
    InstallUIMainWnd::Setup setup;
    setup.session = session.get();
    setup.programsFolder = platform::programFilesFolder();
    setup.brandFolder = brand::kProductShortName;
    window = new InstallUIMainWnd(setup);
    if (!window->Create(nullptr, brand::kProductName, 0, 0, 600, 400)) return false;
    window->CenterWindow();
    window->ShowWindow(true, true);
    return true;
  }

  // Runs the loop until done() or the limit.
  static bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    bool timedOut = false;
    const unsigned id =
        uikit::UiApplication::host().addTimer(static_cast<unsigned>(limit.count() * 1000), [&] { timedOut = true; });
    uikit::UiApplication::host().runUntil([&] { return done() || timedOut; });
    uikit::UiApplication::host().removeTimer(id);
    return !timedOut;
  }

  int end() {
    window->EndInstallThread();
    const bool senderEnded = session->finish();
    (void)std::fflush(nullptr);  // before a quick exit; a figure that cannot be written shows as missing
    if (!senderEnded) std::_Exit(0);
    return 0;
  }
};

int probe() {
  Installer app;
  if (!app.open()) return 2;
  if (!Installer::runUntil([&] { return app.window->sessionStarted(); }, std::chrono::seconds(60))) return 3;
  LatenessProbe lateness;
  uikit::TestDriver(*app.window).click("install_btn");
  const long long t0 = nowNs();
  const bool ended = Installer::runUntil([&] { return app.window->closeMode() == 1; }, std::chrono::seconds(300));
  lateness.stop();
  std::printf("probe: %s after %.1f s; %s\n", ended ? "road ended" : "road still running", (nowNs() - t0) / 1e9,
              lateness.summary().c_str());
  return app.end();
}

// The carousel's transitions on the install page, each dot clicked in turn,
// with the same probe timer.
int transitions() {
  Installer app;
  if (!app.open()) return 2;
  if (!Installer::runUntil([&] { return app.window->sessionStarted(); }, std::chrono::seconds(60))) return 3;
  app.window->ShowInstallPage();
  LatenessProbe lateness;
  uikit::TestDriver driver(*app.window);
  int clicks = 0;
  for (int round = 0; round < 4; ++round) {
    for (const char* dot : {"image_play_option2", "image_play_option3", "image_play_option1"}) {
      clicks += driver.click(dot) ? 1 : 0;
      // 25 frames at 50 ms, and a little more.
      const long long until = nowNs() + 1'400'000'000LL;
      Installer::runUntil([&] { return nowNs() >= until; }, std::chrono::seconds(5));
    }
  }
  lateness.stop();
  std::printf("transitions: %d dot clicks, %s\n", clicks, lateness.summary().c_str());
  return app.end();
}

int firstPaintChild(long long spawnNs) {
  Installer app;
  if (!app.open()) return 2;
  long long first = 0;
  app.window->core().onPainted = [&] {
    if (!first) first = nowNs();
  };
  Installer::runUntil([&] { return first != 0; }, std::chrono::seconds(10));
  if (!first) return 4;
  std::printf("%.2f\n", (first - spawnNs) / 1e6);
  // The session is still waiting for its service: leave without waiting,
  // failing when the figure did not get out.
  std::_Exit(std::fflush(stdout) == 0 ? 0 : 1);
}

int firstPaint(const char* self) {
  std::vector<double> runs;
  for (int i = 0; i < 7; ++i) {
    int fds[2];
    if (pipe(fds) != 0) return 2;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string t = std::to_string(nowNs());
    char* argv[] = {const_cast<char*>(self), const_cast<char*>("first-paint-child"), t.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buf[64] = {};
    const ssize_t n = rc == 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
    close(fds[0]);
    int status = 0;
    if (rc == 0) waitpid(pid, &status, 0);
    double ms = 0;
    if (n > 0 && std::sscanf(buf, "%lf", &ms) == 1) runs.push_back(ms);
  }
  if (runs.empty()) {
    std::printf("first paint: could not run\n");
    return 4;
  }
  std::printf("first paint (service never answers): median %.1f ms of %zu starts (min %.1f, max %.1f)\n",
              percentile(runs, 0.5), runs.size(), *std::min_element(runs.begin(), runs.end()),
              *std::max_element(runs.begin(), runs.end()));
  return 0;
}

int closeClick() {
  Installer app;
  if (!app.open()) return 2;
  if (!Installer::runUntil([&] { return app.window->sessionStarted(); }, std::chrono::seconds(60))) return 3;
  uikit::TestDriver(*app.window).click("install_btn");
  if (!Installer::runUntil([&] { return app.window->closeMode() == 1; }, std::chrono::seconds(300))) return 3;
  const long long t0 = nowNs();
  uikit::TestDriver(*app.window).click("closebtn");
  long long hidden = app.window->IsWindowVisible() ? 0 : nowNs();
  Installer::runUntil(
      [&] {
        if (!hidden && !app.window->IsWindowVisible()) hidden = nowNs();
        return hidden != 0;
      },
      std::chrono::seconds(10));
  app.window->EndInstallThread();
  const bool senderEnded = app.session->finish();
  std::printf("close: hidden %.1f ms after the click; the session ended %.1f s after it (collector silent)\n",
              hidden ? (hidden - t0) / 1e6 : -1.0, (nowNs() - t0) / 1e9);
  (void)std::fflush(nullptr);  // as in end()
  if (!senderEnded) std::_Exit(0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "probe") return probe();
  if (mode == "first-paint") return firstPaint(argv[0]);
  if (mode == "first-paint-child" && argc > 2) return firstPaintChild(std::atoll(argv[2]));
  if (mode == "close") return closeClick();
  if (mode == "transitions") return transitions();
  (void)std::fprintf(stderr, "usage: qm-window-bench probe|transitions|first-paint|close\n");  // and exit code 2
  return 2;
}
