// Start-up and paint benchmark of the kit. The parent starts itself again as a
// child with the spawn time in its arguments; the child builds a 650 x 560
// window of about 80 controls with images and reports the time from its
// process start to its first painted frame, the time of repainting a
// 650 x 300 area, and its resident memory.
//
// Run: uikit_bench                       (headless host; loads no GTK)
//      xvfb-run -a uikit_bench_gtk       (the same window in GTK under Xvfb)
//      xvfb-run -a uikit_bench_gtk_real  (the program's real main window)
// A child started with a last argument "first" ends at its first frame
// (count_startup.sh counts its instructions under callgrind); with QM_TRACE
// set it also prints when GTK was up and when the window was built.
// Goals: first frame <= 150 ms, repaint <= 5 ms, resident memory <= 60 MiB.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "uikit/frame/UiApplication.h"
#include "uikit/frame/WindowFrame.h"
#ifdef QM_BENCH_GTK
#include <gdk/gdk.h>

#include "uikit/host/GtkHost.h"
#endif

extern char** environ;

namespace {

long long nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

long rssKib() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// The bench skin's window, or the layout a build names (the program's real
// main window with its images and fonts).
#ifndef QM_BENCH_LAYOUT
#define QM_BENCH_LAYOUT "BenchMain.xml"
#endif

class BenchWindow : public uikit::WindowFrame {
 public:
  std::string GetWindowClassName() const override { return "BENCH_UI_Frame"; }
  std::string GetSkinFile() override { return QM_BENCH_LAYOUT; }
};

// `firstOnly`: ends the process at its first painted frame (no repaint
// rounds, no teardown), so an instruction count under callgrind covers
// exactly the start-up (see count_startup.sh).
int child(bool gtk, long long spawnNs, bool firstOnly) {
  const long long mainNs = nowNs();
  std::string error;
#ifdef QM_BENCH_GTK
  auto host = uikit::GtkHost::create(error);
  if (!host || !uikit::UiApplication::init(std::move(host))) {
    (void)std::fprintf(stderr, "%s\n", error.c_str());  // the exit code tells it too
    return 2;
  }
#else
  uikit::UiApplication::init(uikit::UiApplication::HostKind::Headless, error);
#endif
  const long long hostNs = nowNs();
  auto* w = new BenchWindow();
  if (!w->Create(nullptr, "bench")) return 3;
  const long long createdNs = nowNs();
  long long firstFrame = 0;
  w->core().onPainted = [&] {
    if (firstFrame) return;
    firstFrame = nowNs();
    if (firstOnly) {
      // Straight from the paint, so nothing after the first frame is counted.
      std::printf("%.2f\n", (firstFrame - spawnNs) / 1e6);
      _exit(std::fflush(stdout) == 0 ? 0 : 1);  // a figure that did not get out is a failed run
    }
  };
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 650, 560);
  cairo_t* cr = cairo_create(surface);
  if (gtk) {
    w->CenterWindow();
    w->ShowWindow(true, true);
    bool timedOut = false;
    uikit::UiApplication::host().addTimer(10000, [&] { timedOut = true; });
    uikit::UiApplication::host().runUntil([&] { return firstFrame != 0 || timedOut; });
  } else {
    w->core().paint(cr, uikit::Rect{0, 0, 650, 560});
  }
  if (!firstFrame) {
    // No frame (the GTK wait timed out): no figure rather than a negative one.
    (void)std::fprintf(stderr, "no frame was painted\n");  // and exit code 4
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 4;
  }
  const double firstMs = (firstFrame - spawnNs) / 1e6;
  if (std::getenv("QM_TRACE"))
    (void)std::fprintf(stderr, "main %.1f host %.1f created %.1f first %.1f\n", (mainNs - spawnNs) / 1e6,
                       (hostNs - spawnNs) / 1e6, (createdNs - spawnNs) / 1e6, firstMs);
  // Repaint of the carousel-sized area, as a slide change does.
  const int rounds = 200;
  const long long t0 = nowNs();
  for (int i = 0; i < rounds; ++i) w->core().paint(cr, uikit::Rect{0, 30, 650, 330});
  const double repaintMs = (nowNs() - t0) / 1e6 / rounds;
  std::printf("%.2f %.3f %ld %.2f\n", firstMs, repaintMs, rssKib(), (mainNs - spawnNs) / 1e6);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return 0;
}

bool runChild(const char* self, const char* host, double& first, double& repaint, long& rss, double& toMain) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string t = std::to_string(nowNs());
  char* argv[] = {const_cast<char*>(self), const_cast<char*>("--child"), const_cast<char*>(host), t.data(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  char buf[256] = {};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return n > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         std::sscanf(buf, "%lf %lf %ld %lf", &first, &repaint, &rss, &toMain) == 4;
}

// The load average when the runs began: wall-clock figures mean little
// without it on a machine that others share.
std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five;
  in >> one >> five;
  return one.empty() ? "unknown" : one + " (1 min), " + five + " (5 min)";
}

void report(const char* self, const char* host) {
  const std::string load = loadAverage();
  std::vector<double> firsts, repaints, toMains;
  long rss = 0;
  for (int i = 0; i < 7; ++i) {
    double f = 0, r = 0, s = 0;
    long m = 0;
    if (!runChild(self, host, f, r, m, s)) {
      std::printf("%-9s could not run\n", host);
      return;
    }
    firsts.push_back(f);
    repaints.push_back(r);
    toMains.push_back(s);
    rss = std::max(rss, m);
  }
  std::sort(firsts.begin(), firsts.end());
  std::sort(repaints.begin(), repaints.end());
  std::sort(toMains.begin(), toMains.end());
  const double first = firsts[firsts.size() / 2], repaint = repaints[repaints.size() / 2];
  std::printf(
      "%-9s first frame %7.1f ms (goal 150, %s)  repaint 650x300 %6.2f ms (goal 5, %s)  "
      "RSS %6.1f MiB (goal 60, %s)\n",
      host, first, first <= 150 ? "met" : "MISSED", repaint, repaint <= 5 ? "met" : "MISSED", rss / 1024.0,
      rss <= 60L * 1024 ? "met" : "MISSED");
  std::printf("%-9s (of which loading the program until main: %.1f ms; fastest run %.1f ms, slowest %.1f ms)\n", host,
              toMains[toMains.size() / 2], firsts.front(), firsts.back());
  if (std::strcmp(QM_BENCH_LAYOUT, "InstallMainWnd.xml") == 0) {
    // The real main window has goals of its own, for a quiet machine and for
    // one with a compiler running beside it: the load says which applies.
    std::printf(
        "REAL MAIN WINDOW first frame median %.1f ms over 7 runs (goal 120 quiet: %s; goal 150 with one "
        "compiler beside it: %s); load average at start %s\n",
        first, first <= 120 ? "met" : "MISSED", first <= 150 ? "met" : "MISSED", load.c_str());
  } else {
    std::printf("%-9s load average at start %s\n", host, load.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--child") == 0) {
    const bool firstOnly = argc == 5 && std::strcmp(argv[4], "first") == 0;
    return child(std::strcmp(argv[2], "gtk") == 0, std::atoll(argv[3]), firstOnly);
  }
  std::printf("median of 7 runs, process start to first painted frame of %s\n", QM_BENCH_LAYOUT);
#ifdef QM_BENCH_GTK
  // An X server with no client left resets itself, and Xvfb does so between
  // two children of a bare `xvfb-run` while the next one connects: 40-60 ms
  // a start that no desktop costs (its window manager stays connected).
  // The bench stays connected while its children run.
  if (!gdk_init_check(nullptr, nullptr)) {
    std::printf("gtk       cannot open the display\n");
    return 1;
  }
  report(argv[0], "gtk");
#else
  report(argv[0], "headless");
#endif
  return 0;
}
