// A small program of the kit's tests: "instance" mode shows the single
// instance rule across real processes (headless, no display, no D-Bus).
#include <cstdio>
#include <cstring>
#include <string>

#include "uikit/frame/SingleInstance.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/frame/WindowFrame.h"

namespace {

class ProbeWindow : public uikit::WindowFrame {
 public:
  std::string GetWindowClassName() const override { return "PROBE_UI_Frame"; }
  std::string GetSkinFile() override { return "Modal.xml"; }
};

int runInstance() {
  uikit::SingleInstance instance("qm-uikit-probe");
  auto result = instance.acquire([] {
    if (auto* w = uikit::WindowFrame::FindWindow("PROBE_UI_Frame")) w->BringToFront();
    std::printf("raise-requested\n");
    std::fflush(stdout);
    uikit::UiApplication::postQuitMessage(0);
  });
  if (result == uikit::SingleInstance::Result::Raised) {
    std::printf("second: raised the first\n");
    return 0;
  }
  if (result == uikit::SingleInstance::Result::Error) return 3;
  std::string error;
  if (!uikit::UiApplication::init(uikit::UiApplication::HostKind::Headless, error)) return 4;
  auto* w = new ProbeWindow();
  if (!w->Create(nullptr, "probe")) return 5;
  w->ShowWindow();
  std::printf("first: ready\n");
  std::fflush(stdout);
  const int code = uikit::UiApplication::runMessageLoop();
  // Nothing closes this window: it outlives the loop, as a main window does.
  delete w;
  uikit::UiApplication::shutdown();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "instance") == 0) return runInstance();
  std::fprintf(stderr, "usage: uikit_probe instance\n");
  return 2;
}
