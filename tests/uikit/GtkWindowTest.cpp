// Runs under Xvfb (xvfb-run -a): a real GTK window, a real pointer click sent
// by xdotool, and the notification must reach the window's handler; the
// space bar presses a check box and types into a field; the window is drawn
// at the desktop's font scale (run once more with GDK_DPI_SCALE=1.5).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "ChildProcess.h"
#include "UiTestSupport.h"
#include "uikit/controls/Edit.h"
#include "uikit/frame/TestDriver.h"
#include "uikit/host/GtkHost.h"
#include "uikit/host/GtkHostWindow.h"

// Last: Xlib's macros (None, Bool) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

using namespace std::chrono_literals;

namespace {

// Whether the window's bounding shape holds the point (window pixels).
bool shapeContains(Window xid, int x, int y) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(display, xid, ShapeBounding, &count, &ordering);
  bool inside = false;
  for (int i = 0; i < count; ++i) {
    const XRectangle& r = rects[i];
    if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) inside = true;
  }
  if (rects) XFree(rects);
  return inside;
}

// Whether a shared object whose path contains `part` is mapped into this process.
bool mapped(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// The text of the kit's tooltip popup while one is showing.
std::string shownTooltip() {
  std::string text;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    if (!gtk_widget_get_visible(w) ||
        !gtk_style_context_has_class(gtk_widget_get_style_context(w), GTK_STYLE_CLASS_TOOLTIP)) {
      continue;
    }
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
    if (child && GTK_IS_LABEL(child)) text = gtk_label_get_text(GTK_LABEL(child));
  }
  g_list_free(all);
  return text;
}

TEST(GtkWindow, RealPointerClickReachesTheClickHandler) {
  std::string error;
  ASSERT_EQ(g_getenv("GDK_GL"), nullptr);
  ASSERT_EQ(g_getenv("GTK_THEME"), nullptr);
  auto gtk = uikit::GtkHost::create(error);
  // The test runs only under xvfb-run: no display there is a failure.
  ASSERT_TRUE(gtk) << error;
  // GL stays off and the kit's theme is in force, and programs started later
  // inherit neither.
  EXPECT_EQ(g_getenv("GDK_GL"), nullptr);
  EXPECT_EQ(g_getenv("GTK_THEME"), nullptr);
  {
    GtkWidget* tip = gtk_window_new(GTK_WINDOW_POPUP);
    GtkStyleContext* style = gtk_widget_get_style_context(tip);
    gtk_style_context_add_class(style, GTK_STYLE_CLASS_TOOLTIP);
    GdkRGBA* background = nullptr;
    gtk_style_context_get(style, GTK_STATE_FLAG_NORMAL, "background-color", &background, nullptr);
    ASSERT_NE(background, nullptr);
    gchar* colour = gdk_rgba_to_string(background);
    EXPECT_STREQ(colour, "rgb(43,40,56)") << "not the kit's tooltip colour";
    g_free(colour);
    gdk_rgba_free(background);
    gtk_widget_destroy(tip);
  }
  ASSERT_TRUE(uikit::UiApplication::init(std::move(gtk)));
  auto& host = uikit::UiApplication::host();
  auto* w = new uikittest::RecordingWindow("TestMain.xml");
  ASSERT_TRUE(w->Create(nullptr, "Kit GTK test"));
  w->CenterWindow();
  w->ShowWindow(true, true);
  bool clicked = false;
  w->onClick = [&](const uikit::Notification& n) {
    if (n.sender->name() == "ok_btn") clicked = true;
  };
  // A bounded wait for the window to be mapped and drawn.
  bool timedOut = false;
  const unsigned guard = host.addTimer(15000, [&] { timedOut = true; });
  host.runUntil([&] { return timedOut || (w->hostWindow()->nativeId() != 0 && w->IsWindowVisible()); });
  for (int i = 0; i < 50 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
  ASSERT_FALSE(timedOut);
  EXPECT_FALSE(mapped("/dri/")) << "the window loaded a GL driver";
  const auto wid = std::to_string(w->hostWindow()->nativeId());
  const auto xid = static_cast<Window>(w->hostWindow()->nativeId());
  const int width = w->core().size().cx, height = w->core().size().cy;
  // The desktop's font scale zooms the window as far as it fits the screen
  // (1280 x 1024 here), in eighths, never below 1.
  const double zoom = dynamic_cast<uikit::GtkHostWindow*>(w->hostWindow())->zoom();
  const double dpiScale = gdk_screen_get_resolution(gdk_screen_get_default()) / 96.0;
  const double fits =
      std::min({dpiScale, 1280.0 / w->core().attributes().size.cx, 1024.0 / w->core().attributes().size.cy});
  EXPECT_EQ(zoom, std::max(1.0, std::floor(fits * 8) / 8)) << "font scale " << dpiScale;
  if (const char* scale = g_getenv("GDK_DPI_SCALE"); scale && std::string(scale) == "1.5") {
    EXPECT_EQ(zoom, 1.5);
  }
  {
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), xid, &a));
    EXPECT_EQ(a.width, static_cast<int>(std::lround(width * zoom)));
    EXPECT_EQ(a.height, static_cast<int>(std::lround(height * zoom)));
  }
  // roundcorner="2,2": the corner pixels are cut from the window's shape.
  const int screenWidth = static_cast<int>(std::lround(width * zoom));
  const int screenHeight = static_cast<int>(std::lround(height * zoom));
  EXPECT_FALSE(shapeContains(xid, 0, 0));
  EXPECT_FALSE(shapeContains(xid, screenWidth - 1, screenHeight - 1));
  EXPECT_TRUE(shapeContains(xid, 1, 0));
  EXPECT_TRUE(shapeContains(xid, screenWidth / 2, screenHeight / 2));
  const uikit::Rect r = uikit::TestDriver(*w).rectOf("ok_btn");
  // The pointer's place on the screen, at the window's zoom.
  auto screen = [zoom](int v) { return std::to_string(static_cast<int>(std::lround(v * zoom))); };
  const std::string x = screen(r.left + r.width() / 2), y = screen(r.top + r.height() / 2);

  // xdotool runs as its own process while our loop keeps dispatching events.
  uikittest::ChildProcess xdotool(
      {"xdotool", "windowfocus", "--sync", wid, "mousemove", "--window", wid, x, y, "click", "1"});
  ASSERT_TRUE(xdotool.started());
  host.runUntil([&] { return clicked || timedOut; });
  EXPECT_EQ(xdotool.wait(5s), 0);
  ASSERT_TRUE(clicked) << "no click notification arrived";
  ASSERT_FALSE(w->events.empty());
  EXPECT_EQ(w->events.front(), "click:ok_btn");

  // Coming back to the button and resting there brings up its tip in a GTK
  // popup (after a click, a tip waits until the pointer has left).
  EXPECT_EQ(shownTooltip(), "");
  uikittest::ChildProcess hover({"xdotool", "mousemove", "--window", wid, "5", screen(height - 5), "sleep", "0.2",
                                 "mousemove", "--window", wid, x, y});
  ASSERT_TRUE(hover.started());
  host.runUntil([&] { return timedOut || shownTooltip() == "Start the install"; });
  EXPECT_EQ(hover.wait(5s), 0);
  EXPECT_EQ(shownTooltip(), "Start the install");

  // The space bar presses what has the focus, as Enter does, and types a
  // blank into a field (through the input method).
  w->events.clear();
  w->core().setFocus(w->Find("agree_check"));
  uikittest::ChildProcess space({"xdotool", "windowfocus", "--sync", wid, "key", "space"});
  ASSERT_TRUE(space.started());
  host.runUntil([&] { return timedOut || w->events.size() >= 2; });
  EXPECT_EQ(space.wait(5s), 0);
  EXPECT_EQ(w->events, (std::vector<std::string>{"click:agree_check", "selectchanged:agree_check"}));
  auto* edit = w->Find<uikit::Edit>("path_edit");
  w->core().setFocus(edit);
  uikittest::ChildProcess typed({"xdotool", "windowfocus", "--sync", wid, "key", "End", "space", "x"});
  ASSERT_TRUE(typed.started());
  host.runUntil([&] { return timedOut || edit->text() == "/opt/Brevio x"; });
  EXPECT_EQ(typed.wait(5s), 0);
  EXPECT_EQ(edit->text(), "/opt/Brevio x");
  host.removeTimer(guard);
  w->Close();
  for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
  uikit::UiApplication::shutdown();
}

}  // namespace
