// The transition window as a real GTK window under Xvfb with openbox (both
// started here, ended by their process ids): its clear corners show the
// desktop with and without a compositor (xcompmgr), its frames keep moving,
// Escape typed by xdotool ends it, and when the product cannot start the
// system box appears and xdotool closes it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../system/RecordingEventSink.h"
#include "../uikit/ChildProcess.h"
#include "Common/CAlientWnd.h"
#include "TestSupport.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/host/GtkHost.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#if defined(__SANITIZE_ADDRESS__)
// GTK's dialogs keep a few GLib strings for the life of the process; the
// kit's own GTK tests waive the same.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so.1\nleak:libglib-2.0.so.0\n";
}
#endif

namespace {

using namespace std::chrono_literals;
using uikittest::ChildProcess;

const std::string kProduct = std::string(QM_TESTPRODUCT_DIR) + "BrevioVideoEditor.exe";

Display* xdisplay() {
  return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

// What the screen shows at (x, y), as 0xRRGGBB.
unsigned long screenPixel(int x, int y) {
  Display* d = xdisplay();
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0xFFFFFFFFul;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFul;
  XDestroyImage(image);
  return pixel;
}

bool near(unsigned long a, unsigned long b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

GtkWidget* toplevelOf(unsigned long xid) {
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(l->data));
    if (g && GDK_WINDOW_XID(g) == xid) found = GTK_WIDGET(l->data);
  }
  g_list_free(all);
  return found;
}

GtkWidget* findMessageDialog() {
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l && !found; l = l->next) {
    auto* w = GTK_WIDGET(l->data);
    if (GTK_IS_MESSAGE_DIALOG(w) && gtk_widget_get_mapped(w)) found = w;
  }
  g_list_free(all);
  return found;
}

class TransitionWindowGtkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    auto gtk = uikit::GtkHost::create(error);
    ASSERT_TRUE(gtk) << error;  // runs only under xvfb-run
    ASSERT_TRUE(uikit::UiApplication::init(std::move(gtk)));
    wm_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"});
    ASSERT_TRUE(wm_->started());
    const Atom check = XInternAtom(xdisplay(), "_NET_SUPPORTING_WM_CHECK", False);
    for (int i = 0; i < 200; ++i) {
      Atom actual = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(xdisplay(), DefaultRootWindow(xdisplay()), check, 0, 1, False, XA_WINDOW, &actual, &format,
                         &count, &after, &data);
      if (data) XFree(data);
      if (count) {
        // Its check window exists before it has finished starting; a window
        // mapped in between can stay unframed and unseen.
        std::this_thread::sleep_for(1s);
        return;
      }
      std::this_thread::sleep_for(50ms);
    }
    FAIL() << "openbox did not start";
  }
  static void TearDownTestSuite() {
    uikit::UiApplication::shutdown();
    wm_.reset();
  }
  void SetUp() override {
    const std::string folder = dir_.path() + "Brevio Video Editor/";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(kProduct, folder + "BrevioVideoEditor.exe");
    product_ = "\"" + folder + "BrevioVideoEditor.exe\"";
  }
  void TearDown() override {
    for (unsigned id : timers_) uikit::UiApplication::host().removeTimer(id);
  }
  static void drain() {
    for (int i = 0; i < 200 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
  }
  // Every 50 ms inside the window's modal loop until `step` says done; after
  // 30 s `giveUp` runs so that a broken test ends instead of hanging.
  void poll(std::function<bool()> step, std::function<void()> giveUp) {
    auto began = std::chrono::steady_clock::now();
    auto done = std::make_shared<bool>(false);
    timers_.push_back(
        uikit::UiApplication::host().addTimer(50, [=, step = std::move(step), giveUp = std::move(giveUp)] {
          if (*done) return;
          if (step()) {
            *done = true;
          } else if (std::chrono::steady_clock::now() - began > 30s) {
            *done = true;
            giveUp();
          }
        }));
  }

  qmtest::TempDir dir_;
  qmtest::ScopedEnv record_{"QM_TESTPRODUCT_RECORD", dir_.file("ran.txt")};
  RecordingEventSink events_;
  std::string product_;
  std::vector<unsigned> timers_;
  static std::unique_ptr<ChildProcess> wm_;
};
std::unique_ptr<ChildProcess> TransitionWindowGtkTest::wm_;

TEST_F(TransitionWindowGtkTest, CornersShowTheDesktopWithAndWithoutACompositor) {
  Display* d = xdisplay();
  XSetWindowBackground(d, DefaultRootWindow(d), 0x3366CC);
  XClearWindow(d, DefaultRootWindow(d));
  XFlush(d);
  std::unique_ptr<ChildProcess> compositor;
  for (bool composited : {false, true}) {
    SCOPED_TRACE(composited ? "with xcompmgr" : "without a compositor");
    if (composited) {
      compositor = std::make_unique<ChildProcess>(std::vector<std::string>{"xcompmgr"});
      ASSERT_TRUE(compositor->started());
    }
    std::vector<int> exits;
    auto* w = new CAlientWnd(product_, "1.0.0.0", "Brevio Video Editor", 60, 0, events_,
                             [&exits](int code) { exits.push_back(code); });
    unsigned long desktop = 0, corner = 0, card = 0;
    int framesSeen = 0, firstCounter = -1;
    std::unique_ptr<ChildProcess> user;
    auto shownAt = std::chrono::steady_clock::time_point{};
    poll(
        [&] {
          auto* open = dynamic_cast<CAlientWnd*>(uikit::WindowFrame::FindWindow("CALIENTWND_UI_Frame"));
          if (!open || !open->hostWindow()->nativeId()) return false;
          GtkWidget* widget = toplevelOf(open->hostWindow()->nativeId());
          if (!widget || !gtk_widget_get_mapped(widget)) return false;
          if (gdk_screen_is_composited(gtk_widget_get_screen(widget)) != composited) return false;
          if (firstCounter < 0) firstCounter = open->FrameCounter();
          if (shownAt == std::chrono::steady_clock::time_point{}) shownAt = std::chrono::steady_clock::now();
          if (std::chrono::steady_clock::now() - shownAt < 800ms) return false;  // framed and drawn
          drain();
          XSync(d, False);
          int ox = 0, oy = 0;
          gdk_window_get_origin(gtk_widget_get_window(widget), &ox, &oy);
          desktop = screenPixel(5, 1015);
          // The window manager may map it some time after GTK has: wait
          // until its card is on the screen.
          card = screenPixel(ox + 160, oy + 30);
          if (near(card, desktop, 24)) return false;
          corner = screenPixel(ox + 1, oy + 1);
          framesSeen = open->FrameCounter() != firstCounter ? 1 : 0;
          user = std::make_unique<ChildProcess>(std::vector<std::string>{"xdotool", "windowactivate", "--sync",
                                                                         std::to_string(open->hostWindow()->nativeId()),
                                                                         "sleep", "0.2", "key", "Escape"});
          return true;
        },
        [] {
          if (auto* open = uikit::WindowFrame::FindWindow("CALIENTWND_UI_Frame")) open->hostCloseRequested();
        });
    w->ShowTransition();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->wait(10s), 0);
    EXPECT_EQ(exits, std::vector<int>{0}) << "Escape ends the installer through the callback";
    // xcompmgr paints its own grey where the root has no background pixmap.
    if (!composited) {
      EXPECT_TRUE(near(desktop, 0x3366CC, 2)) << std::hex << desktop;
    }
    EXPECT_NE(corner, 0ul) << "never black";
    EXPECT_TRUE(near(corner, desktop, 24)) << std::hex << corner << " vs " << desktop;
    EXPECT_FALSE(near(card, desktop, 24)) << std::hex << card;
    EXPECT_EQ(framesSeen, 1) << "the frame timer runs";
    drain();
  }
  compositor.reset();  // ended by its pid
}

TEST_F(TransitionWindowGtkTest, TheShortcutMessageAppearsAndTheUserClosesIt) {
  std::vector<int> exits;
  auto* w = new CAlientWnd("\"" + dir_.path() + "missing/BrevioVideoEditor.exe\"", "1.0.0.0", "Brevio Video Editor", 60,
                           0, events_, [&exits](int code) { exits.push_back(code); });
  std::string text;
  std::unique_ptr<ChildProcess> user;
  auto seenAt = std::chrono::steady_clock::time_point{};
  poll(
      [&] {
        GtkWidget* box = findMessageDialog();
        if (!box) return false;
        if (seenAt == std::chrono::steady_clock::time_point{}) seenAt = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - seenAt < 500ms) return false;
        gchar* t = nullptr;
        g_object_get(box, "text", &t, nullptr);
        text = t ? t : "";
        g_free(t);
        user = std::make_unique<ChildProcess>(std::vector<std::string>{
            "xdotool", "windowactivate", "--sync", std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(box))), "sleep",
            "0.3", "key", "Return"});
        return true;
      },
      [] {
        if (GtkWidget* box = findMessageDialog()) gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
      });
  const auto began = std::chrono::steady_clock::now();
  w->ShowTransition();
  EXPECT_LT(std::chrono::steady_clock::now() - began, 30s);
  ASSERT_TRUE(user);
  EXPECT_EQ(user->wait(10s), 0);
  EXPECT_NE(text.find("shortcut"), std::string::npos) << text;
  EXPECT_EQ(exits, std::vector<int>{0});
  drain();
}

}  // namespace
