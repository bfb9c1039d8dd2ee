// The fixture of the tests under Xvfb with a window manager: GTK host, openbox
// started on the test's display and ended by its process id, X property
// readers, and bounded loops that act inside whatever loop runs (a box's own).
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "UiTestSupport.h"
#include "uikit/frame/TestDriver.h"
#include "uikit/host/GtkHost.h"

// Last: Xlib's macros (None, Bool) clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace uikittest {

using namespace std::chrono_literals;

inline Display* xdisplay() {
  return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

// The values of a 32-bit property (atoms, windows, cardinals).
inline std::vector<unsigned long> property(Window xid, const char* name, Atom type) {
  std::vector<unsigned long> out;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(xdisplay(), xid, XInternAtom(xdisplay(), name, False), 0, 1 << 20, False, type, &actual,
                         &format, &count, &after, &data) == Success &&
      data && format == 32) {
    auto* values = reinterpret_cast<unsigned long*>(data);
    out.assign(values, values + count);
  }
  if (data) XFree(data);
  return out;
}

inline bool hasAtom(Window xid, const char* prop, const char* atom) {
  const Atom wanted = XInternAtom(xdisplay(), atom, False);
  for (unsigned long a : property(xid, prop, XA_ATOM)) {
    if (a == wanted) return true;
  }
  return false;
}

inline Window xidOf(GtkWidget* w) {
  GdkWindow* g = gtk_widget_get_window(w);
  return g ? GDK_WINDOW_XID(g) : 0;
}

inline Window xidOf(uikit::WindowFrame& w) {
  return static_cast<Window>(w.hostWindow()->nativeId());
}

// The first mapped top-level of the GTK type, or null.
inline GtkWidget* findDialog(GType type) {
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l && !found; l = l->next) {
    auto* w = GTK_WIDGET(l->data);
    if (G_TYPE_CHECK_INSTANCE_TYPE(w, type) && gtk_widget_get_mapped(w) && xidOf(w)) found = w;
  }
  g_list_free(all);
  return found;
}

// True once `d` has been shown for half a second (the window manager has
// framed it and it has drawn), so screenshots and input find it ready.
inline bool settled(GtkWidget* d, std::chrono::steady_clock::time_point& seenAt) {
  if (!d) return false;
  const auto now = std::chrono::steady_clock::now();
  if (seenAt == std::chrono::steady_clock::time_point{}) seenAt = now;
  return now - seenAt >= 500ms;
}

inline void screenshot(const std::string& name) {
  const char* dir = std::getenv("QM_UIKIT_PNG_DIR");
  if (!dir) return;
  ChildProcess shot({"import", "-window", "root", std::string(dir) + "/" + name + ".png"});
  EXPECT_EQ(shot.wait(20s), 0) << "screenshot " << name;
}

class GtkDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    auto gtk = uikit::GtkHost::create(error);
    ASSERT_TRUE(gtk) << error;  // runs only under xvfb-run: no display is a failure
    gtk->setApplicationId("brevio-setup");
    ASSERT_TRUE(uikit::UiApplication::init(std::move(gtk)));
    wm_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"});
    ASSERT_TRUE(wm_->started());
    // Bounded wait until openbox manages windows. Its check window appears
    // before it has finished starting, and a window mapped in that gap can
    // stay unmanaged and unmapped for good: a probe window is mapped again
    // until openbox lists it among its clients.
    Display* d = xdisplay();
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 20, 20, 0, 0, 0);
    bool managed = false;
    for (int i = 0; i < 200 && !managed; ++i) {
      XMapWindow(d, probe);
      XSync(d, False);
      std::this_thread::sleep_for(50ms);
      for (unsigned long c : property(DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW)) {
        if (c == probe) managed = true;
      }
    }
    XDestroyWindow(d, probe);
    XSync(d, False);
    ASSERT_TRUE(managed) << "openbox did not start";
  }
  static void TearDownTestSuite() {
    uikit::UiApplication::shutdown();
    wm_.reset();  // ended by its pid
  }
  static uikit::IHost& host() { return uikit::UiApplication::host(); }

  RecordingWindow* openMain() {
    auto* w = new RecordingWindow("TestMain.xml", "MAIN_UI_Frame");
    if (!w->Create(nullptr, "Kit dialog test")) {
      delete w;
      return nullptr;
    }
    w->CenterWindow();
    w->ShowWindow(true, true);
    runUntil([&] { return w->hostWindow()->nativeId() != 0 && gtk_widget_get_mapped(widgetOf(*w)); });
    return w;
  }
  static GtkWidget* widgetOf(uikit::WindowFrame& w) {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
      if (xidOf(GTK_WIDGET(l->data)) == xidOf(w)) found = GTK_WIDGET(l->data);
    }
    g_list_free(all);
    return found;
  }
  // Runs the loop until `done`, at most 20 s.
  static bool runUntil(const std::function<bool()>& done) {
    bool timedOut = false;
    const unsigned guard = host().addTimer(20000, [&] { timedOut = true; });
    host().runUntil([&] { return timedOut || done(); });
    host().removeTimer(guard);
    return !timedOut;
  }
  // Polls every 50 ms inside whatever loop runs (a dialog's own one) until
  // `step` returns true; when that has not happened within 20 s, or what it
  // started has not ended the loop 20 s later, `giveUp` runs.
  static std::shared_ptr<unsigned> poll(std::function<bool()> step, std::function<void()> giveUp) {
    auto started = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    auto id = std::make_shared<unsigned>(0);
    auto stepped = std::make_shared<bool>(false);
    *id = host().addTimer(50, [=, step = std::move(step), giveUp = std::move(giveUp)] {
      if (!*stepped && step()) {
        *stepped = true;
        *started = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - *started > 20s) {
        host().removeTimer(*id);
        giveUp();
      }
    });
    pollTimers_.push_back(id);
    return id;
  }
  static void stop(const std::shared_ptr<unsigned>& id) { host().removeTimer(*id); }
  void TearDown() override {
    for (auto& id : pollTimers_) host().removeTimer(*id);
    pollTimers_.clear();
  }
  static inline std::vector<std::shared_ptr<unsigned>> pollTimers_;
  static void drain() {
    for (int i = 0; i < 200 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
  }

  static inline std::unique_ptr<ChildProcess> wm_;
};

}  // namespace uikittest
