// Frame benchmark of the feature carousel: the program's real main window
// ("InstallMainWnd.xml" with the real skin package) on the headless host,
// the install page shown, the carousel started; then the three steps of the
// slide loop (1 -> 2, 2 -> 3, 3 -> 1) run again and again. One frame is what
// a timer tick costs the GUI thread: the carousel's tick (the frame made the
// first time, looked up later, set as the slide area's background) plus the
// repaint of the slide area with its dots.
//
// Run: carousel_bench [rounds]   Goal: one frame <= 5 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Common/SlideCarousel.h"
#include "uikit/core/TabLayout.h"
#include "uikit/frame/TestDriver.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/frame/WindowFrame.h"
#include "uikit/host/HeadlessHost.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchWindow final : public uikit::WindowFrame {
 public:
  std::string GetWindowClassName() const override { return "CAROUSEL_BENCH_Frame"; }
  std::string GetSkinFolder() override { return "skin\\"; }
  std::string GetSkinFile() override { return "InstallMainWnd.xml"; }
  uikit::LParam HandleMessage(unsigned msg, uikit::WParam w, uikit::LParam l) override {
    if (msg == uikit::WM_TIMER && carousel && carousel->OnTimer(static_cast<unsigned>(w))) return 0;
    return WindowFrame::HandleMessage(msg, w, l);
  }
  SlideCarousel* carousel = nullptr;
};

struct Stats {
  std::vector<double> ms;
  void add(double v) { ms.push_back(v); }
  double at(double q) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::string error;
  if (!uikit::UiApplication::init(uikit::UiApplication::HostKind::Headless, error)) {
    // Standard error is the only place to tell; the exit code tells it too.
    (void)std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  auto& host = dynamic_cast<uikit::HeadlessHost&>(uikit::UiApplication::host());
  host.useTestClock();
  auto* w = new BenchWindow;
  if (!w->Create(nullptr, "bench")) return 3;
  w->ShowWindow();
  w->Find<uikit::TabLayout>("main_tablayout")->selectItem(1);
  w->Find("anima_text_1")->setText("Unlimited tracks allow you to edit videos as you want");
  w->Find("anima_text_2")->setText("Tons of audio and video materials are available");
  w->Find("anima_text_3")->setText("Customize functions as one pleases");

  const auto startedAt = Clock::now();
  SlideCarousel carousel(*w);
  w->carousel = &carousel;
  const int slides = carousel.Start(0, 0);
  const double startMs = std::chrono::duration<double, std::milli>(Clock::now() - startedAt).count();
  if (slides != 3) {
    (void)std::fprintf(stderr, "expected 3 slides, found %d\n", slides);
    return 4;
  }

  const uikit::Rect area = w->Find("image_play")->rect();
  cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 650, 560);
  cairo_t* cr = cairo_create(screen);
  Stats first, cached;
  const int steps[3][2] = {{1, 2}, {2, 0}, {0, 1}};  // codes 12, 20, 1: the slide loop
  for (int round = 0; round < rounds; ++round) {
    for (const auto& step : steps) {
      for (int frame = 1; frame <= SlideCarousel::kFrameCount; ++frame) {
        const auto t0 = Clock::now();
        if (frame == 1) {
          carousel.Transition(step[0], step[1], 50);
        } else {
          uikit::TestDriver::advanceClock(std::chrono::milliseconds(50));
        }
        w->core().paint(cr, area);
        cairo_surface_flush(screen);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        (round == 0 ? first : cached).add(ms);
      }
    }
  }
  std::printf("carousel start (strip with captions): %.2f ms\n", startMs);
  std::printf("frames made the first time: %zu, median %.3f ms, 95%% %.3f ms, max %.3f ms\n", first.ms.size(),
              first.at(0.5), first.at(0.95), first.at(1.0));
  std::printf("cached frames: %zu, median %.3f ms, 95%% %.3f ms, max %.3f ms\n", cached.ms.size(), cached.at(0.5),
              cached.at(0.95), cached.at(1.0));
  const bool ok = first.at(0.95) <= 5.0 && cached.at(0.95) <= 5.0;
  std::printf("goal one frame <= 5 ms (95th percentile): %s\n", ok ? "met" : "missed");
  cairo_destroy(cr);
  cairo_surface_destroy(screen);
  w->carousel = nullptr;
  w->Close();
  host.pump();
  uikit::UiApplication::shutdown();
  return ok ? 0 : 1;
}
