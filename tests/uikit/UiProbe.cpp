// A small program of the kit's tests: "instance" mode shows the single
// instance rule across real processes (headless, no display, no D-Bus);
// "instance-box" does the same with a modal box open over the window;
// "second NAME" is only a later start of the program whose first process
// holds NAME (it asks that one to raise its window and exits).
#include <cstdio>
#include <cstring>
#include <string>

#include "uikit/frame/SingleInstance.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/frame/WindowFrame.h"

namespace {

class ProbeWindow : public uikit::WindowFrame {
 public:
  explicit ProbeWindow(std::string className = "PROBE_UI_Frame") : className_(std::move(className)) {}
  std::string GetWindowClassName() const override { return className_; }
  std::string GetSkinFile() override { return "Modal.xml"; }

 private:
  std::string className_;
};

int runInstance(bool withBox) {
  uikit::SingleInstance instance("qm-uikit-probe");
  auto result = instance.acquire([] {
    uikit::WindowFrame* raised = uikit::WindowFrame::RaiseTopmost();
    // The test reading the probe takes a line that never came as a failure; so does its exit code.
    std::printf("raise-requested: %s\n", raised ? raised->GetWindowClassName().c_str() : "none");
    (void)std::fflush(stdout);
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
  ProbeWindow* box = nullptr;
  if (withBox) {
    box = new ProbeWindow("PROBE_BOX_UI_Frame");
    if (!box->Create(w, "box")) return 6;
    uikit::UiApplication::post([] {
      std::printf("first: ready\n");
      (void)std::fflush(stdout);
    });
    // The quit message ends the box's loop; the box stays until the process ends.
    box->ShowModal();
  } else {
    std::printf("first: ready\n");
    (void)std::fflush(stdout);
  }
  const int code = uikit::UiApplication::runMessageLoop();
  // Nothing closes these windows: they outlive the loop, as a main window does.
  delete box;
  delete w;
  uikit::UiApplication::shutdown();
  return code;
}

}  // namespace

int runSecond(const char* name) {
  uikit::SingleInstance instance(name);
  switch (instance.acquire([] {})) {
    case uikit::SingleInstance::Result::Raised:
      std::printf("second: raised the first\n");
      return 0;
    case uikit::SingleInstance::Result::First:
      std::printf("second: no first process holds %s\n", name);
      return 1;
    default:
      return 3;
  }
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "instance") == 0) return runInstance(false);
  if (argc > 1 && std::strcmp(argv[1], "instance-box") == 0) return runInstance(true);
  if (argc > 2 && std::strcmp(argv[1], "second") == 0) return runSecond(argv[2]);
  (void)std::fprintf(stderr, "usage: uikit_probe instance|instance-box|second NAME\n");
  return 2;
}
