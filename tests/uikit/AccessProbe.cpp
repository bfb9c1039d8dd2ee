// The window the accessibility test reads through AT-SPI: shows Access.xml
// in a real GTK window and prints what its controls report, one line each
// ("notify <type> <control>"), so the test sees what a reader's action did.
// "Default path" puts a new text into the folder field and moves the focus
// there (the test listens for both announcements); "Quit" ends the program.
#include <cstdio>
#include <string>

#include "uikit/controls/Edit.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/frame/WindowFrame.h"
#include "uikit/host/GtkHost.h"

namespace {

class AccessWindow : public uikit::WindowFrame {
 public:
  std::string GetWindowClassName() const override { return "ACCESS_UI_Frame"; }
  std::string GetSkinFile() override { return "Access.xml"; }
  void OnFinalMessage() override {}

  void Notify(const uikit::Notification& n) override {
    if (n.type == "click" || n.type == "selectchanged" || n.type == "itemselect" || n.type == "textchanged") {
      // The test reading the probe takes a line that never came as a failure; so does its exit code.
      std::printf("notify %s %s\n", n.type.c_str(), n.sender ? n.sender->name().c_str() : "");
      (void)std::fflush(stdout);
    }
    if (n.type == "click" && n.sender && n.sender->name() == "fill_btn") {
      auto* edit = Find<uikit::Edit>("path_edit");
      edit->setText("/srv/brevio");
      core().setFocus(edit);
    }
    if (n.type == "click" && n.sender && n.sender->name() == "quit_btn") uikit::UiApplication::postQuitMessage(0);
    WindowFrame::Notify(n);
  }
};

}  // namespace

int main() {
  std::string error;
  auto gtk = uikit::GtkHost::create(error);
  if (!gtk || !uikit::UiApplication::init(std::move(gtk))) {
    (void)std::fprintf(stderr, "no GTK host: %s\n", error.c_str());
    return 3;
  }
  int code = 4;
  {
    AccessWindow window;
    if (window.Create(nullptr, "Access probe")) {
      window.ShowWindow();
      // The test's own limit comes first; this one only ends a forgotten probe.
      uikit::UiApplication::host().addTimer(90000, [] { uikit::UiApplication::postQuitMessage(5); });
      uikit::UiApplication::post([] {
        std::printf("ready\n");
        (void)std::fflush(stdout);
      });
      code = uikit::UiApplication::runMessageLoop();
    }
  }
  uikit::UiApplication::shutdown();
  return code;
}
