// What a window manager (openbox, under Xvfb) makes of the kit's windows: a
// later start of the program brings the open box to the front, minimise and
// restore, dragging by the caption, and where boxes appear over their owner.
// Part of uikit_gtk_dialog_test (the fixture starts and ends openbox).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GtkDialogFixture.h"
#include "uikit/frame/SingleInstance.h"

using namespace std::chrono_literals;
using namespace uikittest;

namespace {

class GtkWindowManagerTest : public GtkDialogTest {
 protected:
  // runUntil with the loop woken every 20 ms, for conditions no event of
  // ours announces (another process's answer, the window manager's doing).
  static bool runUntilTicking(const std::function<bool()>& done) {
    const unsigned tick = host().addTimer(20, [] {});
    const bool ok = runUntil(done);
    host().removeTimer(tick);
    return ok;
  }
  // The window the window manager calls active, asked of xdotool while
  // this process goes on answering X (a window being focused asks us).
  static std::optional<unsigned long> activeWindow() {
    ChildProcess ask({"xdotool", "getactivewindow"});
    if (!runUntilTicking([&] { return ask.waitForOutput("\n", 5ms); })) return std::nullopt;
    return std::stoul("0" + ask.output());
  }
  // WM_STATE as the window manager keeps it: 1 normal, 3 iconic.
  static long wmState(Window xid) {
    const std::vector<unsigned long> v = property(xid, "WM_STATE", XInternAtom(xdisplay(), "WM_STATE", False));
    return v.empty() ? -1 : static_cast<long>(v[0]);
  }
  // Where the window is on the screen (its client area's origin).
  static std::pair<int, int> origin(uikit::WindowFrame& w) {
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widgetOf(w)), &x, &y);
    return {x, y};
  }
  static GdkRectangle frameOf(GtkWidget* w) {
    GdkRectangle r{};
    gdk_window_get_frame_extents(gtk_widget_get_window(w), &r);
    return r;
  }
  static void settle() {
    const auto until = std::chrono::steady_clock::now() + 300ms;
    runUntilTicking([&] { return std::chrono::steady_clock::now() >= until; });
    drain();
  }
};

// A second start while a box is open over the window: the first process
// brings the box (not its disabled owner) to the front, even when another
// window had the focus.
TEST_F(GtkWindowManagerTest, SecondStartActivatesTheOpenBox) {
  auto* w = openMain();
  ASSERT_TRUE(w);
  const std::string name = "qm-uikit-wm-test-" + std::to_string(getpid());
  uikit::SingleInstance instance(name);
  ASSERT_EQ(instance.acquire(), uikit::SingleInstance::Result::First);
  // Another program's window, which has the focus when the second start comes.
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(other), "Another program");
  gtk_window_set_default_size(GTK_WINDOW(other), 300, 200);
  gtk_widget_show(other);
  auto* box = new RecordingWindow("Modal.xml", "BOX_UI_Frame");
  ASSERT_TRUE(box->Create(w, "Question"));
  box->CenterWindow();
  Window boxXid = 0;
  std::optional<unsigned long> before, after;
  std::unique_ptr<ChildProcess> activate, second, ask;
  std::string secondSaid;
  int secondExit = -1;
  bool gaveUp = false;
  int step = 0;
  auto watch = poll(
      [&] {
        switch (step) {
          case 0: {  // the box is up: the user turns to the other window
            GtkWidget* bw = widgetOf(*box);
            if (!bw || !gtk_widget_get_mapped(bw) || !gtk_widget_get_mapped(other)) return false;
            boxXid = xidOf(*box);
            activate = std::make_unique<ChildProcess>(std::vector<std::string>{"xdotool", "windowactivate", "--sync",
                                                                               std::to_string(xidOf(other)), "sleep",
                                                                               "0.3", "getactivewindow"});
            ++step;
            return false;
          }
          case 1:  // the other window is active; the program is started again
            if (!activate->waitForOutput("\n", 5ms)) return false;
            before = std::stoul("0" + activate->output());
            second = std::make_unique<ChildProcess>(std::vector<std::string>{QM_UIKIT_PROBE, "second", name});
            ++step;
            return false;
          case 2:  // the second start has handed over and ends
            if (!second->waitForOutput("\n", 5ms)) return false;
            secondExit = second->wait(10s);
            secondSaid = second->output();
            ask =
                std::make_unique<ChildProcess>(std::vector<std::string>{"xdotool", "sleep", "0.5", "getactivewindow"});
            ++step;
            return false;
          default:
            if (!ask->waitForOutput("\n", 5ms)) return false;
            after = std::stoul("0" + ask->output());
            box->Close();
            return true;
        }
      },
      [&] {
        gaveUp = true;
        box->Close();
      });
  box->ShowModal();
  stop(watch);
  EXPECT_FALSE(gaveUp) << "stuck at step " << step;
  EXPECT_EQ(before, static_cast<unsigned long>(xidOf(other))) << "the other window never had the focus";
  EXPECT_EQ(secondExit, 0) << secondSaid;
  EXPECT_NE(secondSaid.find("raised the first"), std::string::npos) << secondSaid;
  EXPECT_EQ(after, static_cast<unsigned long>(boxXid)) << "the box was not brought to the front";
  gtk_widget_destroy(other);
  w->Close();
  drain();
}

// Minimised by the program or by the user through the window manager, the
// window comes back, active, when it is restored.
TEST_F(GtkWindowManagerTest, MinimiseAndRestore) {
  struct Case {
    const char* name;
    bool byUser;  // xdotool asks the window manager, as a click on its button would
  };
  for (const Case& c : {Case{"program", false}, Case{"user", true}}) {
    auto* w = openMain();
    ASSERT_TRUE(w);
    const Window xid = xidOf(*w);
    ASSERT_TRUE(runUntilTicking([&] { return wmState(xid) == 1; })) << c.name;
    if (c.byUser) {
      // Needs nothing of this process: waiting for it here is safe.
      ChildProcess minimise({"xdotool", "windowminimize", std::to_string(xid)});
      EXPECT_EQ(minimise.wait(10s), 0) << c.name;
    } else {
      w->HandleMessage(uikit::WM_SYSCOMMAND, uikit::SC_MINIMIZE, 0);
    }
    GdkWindow* gdkWindow = gtk_widget_get_window(widgetOf(*w));
    EXPECT_TRUE(runUntilTicking([&] {
      return wmState(xid) == 3 && (gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_ICONIFIED);
    })) << c.name
        << ": not minimised";
    w->HandleMessage(uikit::WM_SYSCOMMAND, uikit::SC_RESTORE, 0);
    EXPECT_TRUE(runUntilTicking([&] { return wmState(xid) == 1 && gtk_widget_get_mapped(widgetOf(*w)); }))
        << c.name << ": not restored";
    settle();
    EXPECT_EQ(activeWindow(), static_cast<unsigned long>(xid)) << c.name << ": restored but not active";
    w->Close();
    drain();
  }
}

// Pressing on the caption and moving the mouse moves the window by as much
// (the window manager does the move); a press on a button does not.
TEST_F(GtkWindowManagerTest, CaptionDragMovesTheWindow) {
  auto* w = openMain();
  ASSERT_TRUE(w);
  w->MoveWindow(200, 150);
  settle();
  const std::string wid = std::to_string(xidOf(*w));
  struct Case {
    const char* name;
    int x, y;    // where the press starts, in the window
    bool moves;  // the caption (30 px high) except its close button
  };
  for (const Case& c : {Case{"caption", 150, 12, true}, Case{"close_button", 385, 15, false}}) {
    // Plain variables, not a structured binding: the lambda below captures them.
    const int x0 = origin(*w).first;
    const int y0 = origin(*w).second;
    ChildProcess drag({"xdotool",
                       "mousemove",
                       "--window",
                       wid,
                       std::to_string(c.x),
                       std::to_string(c.y),
                       "sleep",
                       "0.2",
                       "mousedown",
                       "1",
                       "sleep",
                       "0.3",
                       "mousemove_relative",
                       "--",
                       "60",
                       "40",
                       "sleep",
                       "0.2",
                       "mousemove_relative",
                       "--",
                       "60",
                       "40",
                       "sleep",
                       "0.3",
                       "mouseup",
                       "1",
                       "sleep",
                       "0.3",
                       "getactivewindow"});
    EXPECT_TRUE(runUntilTicking([&] { return drag.waitForOutput("\n", 5ms); })) << c.name;
    if (c.moves) {
      EXPECT_TRUE(runUntilTicking([&] { return origin(*w) == std::make_pair(x0 + 120, y0 + 80); }))
          << c.name << ": from " << x0 << "," << y0 << " to " << origin(*w).first << "," << origin(*w).second;
    } else {
      settle();
      EXPECT_EQ(origin(*w), std::make_pair(x0, y0)) << c.name;
    }
    // The button let go outside itself: no click.
    EXPECT_EQ(std::count_if(w->events.begin(), w->events.end(),
                            [](const std::string& e) { return e.rfind("click:", 0) == 0; }),
              0)
        << c.name;
    w->events.clear();
  }
  w->Close();
  drain();
}

// Where boxes appear under a window manager: the skinned box and the system
// message box both centred over their owner, wholly on the screen, also
// when the owner is off the middle of the screen.
TEST_F(GtkWindowManagerTest, BoxesAppearCentredOverTheirOwner) {
  auto* w = openMain();
  ASSERT_TRUE(w);
  w->MoveWindow(120, 90);
  settle();
  const GdkRectangle owner = frameOf(widgetOf(*w));
  const auto centreOf = [](const GdkRectangle& r) { return std::make_pair(r.x + r.width / 2, r.y + r.height / 2); };
  const auto onScreen = [](const GdkRectangle& r) {
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= 1280 && r.y + r.height <= 1024;
  };
  // The skinned box.
  auto* box = new RecordingWindow("Modal.xml", "BOX_UI_Frame");
  ASSERT_TRUE(box->Create(w, "Question"));
  box->CenterWindow();
  GdkRectangle boxFrame{};
  std::chrono::steady_clock::time_point seenAt{};
  auto watch = poll(
      [&] {
        GtkWidget* bw = widgetOf(*box);
        if (!bw || !gtk_widget_get_mapped(bw) || !settled(bw, seenAt)) return false;
        boxFrame = frameOf(bw);
        box->Close();
        return true;
      },
      [&] { box->Close(); });
  box->ShowModal();
  stop(watch);
  ASSERT_GT(boxFrame.width, 0);
  EXPECT_NEAR(centreOf(boxFrame).first, centreOf(owner).first, 2);
  EXPECT_NEAR(centreOf(boxFrame).second, centreOf(owner).second, 2);
  EXPECT_TRUE(onScreen(boxFrame));
  // The system message box: GTK asks for the owner's middle, the window
  // manager adds its frame.
  GdkRectangle dialogFrame{};
  seenAt = {};
  auto watchDialog = poll(
      [&] {
        GtkWidget* d = findDialog(GTK_TYPE_MESSAGE_DIALOG);
        if (!settled(d, seenAt)) return false;
        dialogFrame = frameOf(d);
        screenshot("message_box_placement");
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
        return true;
      },
      [] {
        if (GtkWidget* d = findDialog(GTK_TYPE_MESSAGE_DIALOG)) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
      });
  uikit::WindowFrame::MessageBox(w->GetId(), "The download could not be finished.");
  stop(watchDialog);
  ASSERT_GT(dialogFrame.width, 0);
  EXPECT_NEAR(centreOf(dialogFrame).first, centreOf(owner).first, 16);
  EXPECT_NEAR(centreOf(dialogFrame).second, centreOf(owner).second, 16);
  EXPECT_TRUE(onScreen(dialogFrame));
  w->Close();
  drain();
}

}  // namespace
