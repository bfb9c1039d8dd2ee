// Runs under Xvfb (xvfb-run -a) with a window manager (openbox, started here
// and ended by its process id): the real folder picker and message dialog,
// answered by xdotool; the hints a window manager needs to keep a modal box
// above its owner; icon, WM_CLASS and screen facts as the desktop sees them.
// Set QM_UIKIT_PNG_DIR to keep screenshots of the dialogs.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GtkDialogFixture.h"

using namespace std::chrono_literals;
using namespace uikittest;

#if defined(__SANITIZE_ADDRESS__)
// GTK's file chooser keeps a few small GLib strings for the life of the
// process (36 bytes, allocated where the leak checker sees only g_malloc);
// this test program alone waives GLib-only allocations, besides fontconfig's
// caches as the kit does everywhere.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so.1\nleak:libglib-2.0.so.0\n";
}
#endif

namespace {

TEST_F(GtkDialogTest, FolderPickerIsAnsweredByTheUser) {
  auto* w = openMain();
  ASSERT_TRUE(w);
  const auto root = std::filesystem::temp_directory_path() / ("qm-kit-picker-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "Brevio Suite");
  struct Case {
    std::string name;
    std::vector<std::string> keys;  // what the user types into the picker
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      // Into the subfolder through the location field, then the Select button.
      {"folder_picker",
       {"ctrl+l", "type:" + (root / "Brevio Suite").string() + "/", "Return", "click:select"},
       (root / "Brevio Suite").string()},
      {"folder_picker_cancel", {"Escape"}, std::nullopt},
  };
  for (const Case& c : cases) {
    // xdotool's "type" takes the rest of its command line: one process per step,
    // run in order by a thread while the dialog's loop runs here.
    std::thread user;
    std::atomic<int> failedSteps{0};
    bool ownerDisabled = false, transient = false, gaveUp = false;
    std::chrono::steady_clock::time_point seenAt{};
    auto watch = poll(
        [&] {
          GtkWidget* d = findDialog(GTK_TYPE_FILE_CHOOSER_DIALOG);
          if (!settled(d, seenAt)) return false;
          ownerDisabled = !w->hostWindow()->isEnabled();
          transient = gtk_window_get_transient_for(GTK_WINDOW(d)) == GTK_WINDOW(widgetOf(*w));
          EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(d)), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
          EXPECT_TRUE(gtk_file_chooser_get_create_folders(GTK_FILE_CHOOSER(d)));
          drain();
          screenshot(c.name);
          const std::string wid = std::to_string(xidOf(d));
          std::vector<std::vector<std::string>> steps = {{"xdotool", "windowactivate", "--sync", wid, "sleep", "0.3"}};
          for (const std::string& k : c.keys) {
            if (k.rfind("type:", 0) == 0) {
              steps.push_back({"xdotool", "type", "--delay", "5", k.substr(5)});
            } else if (k == "click:select") {
              GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
              int x = 0, y = 0;
              EXPECT_TRUE(button &&
                          gtk_widget_translate_coordinates(button, d, gtk_widget_get_allocated_width(button) / 2,
                                                           gtk_widget_get_allocated_height(button) / 2, &x, &y));
              steps.push_back({"xdotool", "sleep", "0.5", "mousemove", "--window", wid, std::to_string(x),
                               std::to_string(y), "click", "1"});
            } else {
              steps.push_back({"xdotool", "key", k, "sleep", "0.3"});
            }
          }
          user = std::thread([steps, &failedSteps] {
            for (const auto& argv : steps) {
              ChildProcess step(argv);
              if (step.wait(10s) != 0) ++failedSteps;
            }
          });
          return true;
        },
        [&] {
          gaveUp = true;
          screenshot(c.name + "_stuck");
          if (GtkWidget* d = findDialog(GTK_TYPE_FILE_CHOOSER_DIALOG)) {
            gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
          }
        });
    const std::optional<std::string> chosen = w->BrowseForFolder(root.string());
    stop(watch);
    if (user.joinable()) user.join();
    EXPECT_FALSE(gaveUp) << c.name << ": the picker did not answer";
    EXPECT_EQ(failedSteps.load(), 0);
    EXPECT_EQ(chosen, c.expected) << c.name;
    EXPECT_TRUE(ownerDisabled) << c.name;
    EXPECT_TRUE(transient) << c.name << ": the picker is not owned by the window";
    EXPECT_TRUE(w->hostWindow()->isEnabled());
  }
  std::filesystem::remove_all(root);
  w->Close();
  drain();
}

// A worker asks for a plain box: the GUI thread shows GTK's message dialog
// over the owner, the user presses OK, the worker goes on.
TEST_F(GtkDialogTest, MessageBoxFromAWorkerWaitsForTheUsersOk) {
  auto* w = openMain();
  ASSERT_TRUE(w);
  std::unique_ptr<ChildProcess> user;
  std::string title = "?", text;
  bool ownerDisabled = false, modal = false, transient = false;
  std::chrono::steady_clock::time_point seenAt{};
  auto watch = poll(
      [&] {
        GtkWidget* d = findDialog(GTK_TYPE_MESSAGE_DIALOG);
        if (!settled(d, seenAt)) return false;
        title = gtk_window_get_title(GTK_WINDOW(d)) ? gtk_window_get_title(GTK_WINDOW(d)) : "";
        gchar* t = nullptr;
        g_object_get(d, "text", &t, nullptr);
        text = t ? t : "";
        g_free(t);
        modal = gtk_window_get_modal(GTK_WINDOW(d));
        transient = gtk_window_get_transient_for(GTK_WINDOW(d)) == GTK_WINDOW(widgetOf(*w));
        ownerDisabled = !w->hostWindow()->isEnabled();
        drain();
        screenshot("message_box");
        user = std::make_unique<ChildProcess>(std::vector<std::string>{
            "xdotool", "windowactivate", "--sync", std::to_string(xidOf(d)), "sleep", "0.3", "key", "Return"});
        return true;
      },
      [] {
        if (GtkWidget* d = findDialog(GTK_TYPE_MESSAGE_DIALOG)) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
      });
  std::atomic<bool> returned{false};
  std::thread worker([&, id = w->GetId()] {
    uikit::WindowFrame::MessageBox(id, "The product could not be started.", "");
    returned = true;
  });
  EXPECT_TRUE(runUntil([&] { return returned.load(); }));
  worker.join();
  stop(watch);
  ASSERT_TRUE(user);
  EXPECT_EQ(user->wait(10s), 0);
  EXPECT_EQ(text, "The product could not be started.");
  EXPECT_EQ(title, "");
  EXPECT_TRUE(modal);
  EXPECT_TRUE(transient);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(w->hostWindow()->isEnabled());
  w->Close();
  drain();
}

// The window manager keeps the skinned box above its owner and gives it the
// focus: it is marked a modal dialog, transient for the owner.
TEST_F(GtkDialogTest, ModalBoxCarriesTheHintsAndGetsTheFocus) {
  auto* w = openMain();
  ASSERT_TRUE(w);
  auto* box = new RecordingWindow("Modal.xml", "BOX_UI_Frame");
  ASSERT_TRUE(box->Create(w, "Question"));
  box->CenterWindow();
  std::unique_ptr<ChildProcess> active;
  bool typeDialog = false, stateModal = false, ownerDisabled = false, gaveUp = false;
  std::vector<unsigned long> transientFor;
  Window xid = 0;  // the box's, kept: the box deletes itself when closed
  auto watch = poll(
      [&] {
        GtkWidget* bw = widgetOf(*box);
        if (!bw || !gtk_widget_get_mapped(bw)) return false;
        drain();
        xid = xidOf(*box);
        typeDialog = hasAtom(xid, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
        stateModal = hasAtom(xid, "_NET_WM_STATE", "_NET_WM_STATE_MODAL");
        transientFor = property(xid, "WM_TRANSIENT_FOR", XA_WINDOW);
        ownerDisabled = !w->hostWindow()->isEnabled();
        active = std::make_unique<ChildProcess>(std::vector<std::string>{"xdotool", "sleep", "0.5", "getactivewindow"});
        return true;
      },
      [&] {
        gaveUp = true;
        box->Close();
      });
  // Closes the box once xdotool has answered.
  auto closer = poll(
      [&] {
        if (!active || !active->waitForOutput("\n", 5ms)) return false;
        box->Close();
        return true;
      },
      [&] { box->Close(); });
  box->ShowModal();
  stop(watch);
  stop(closer);
  ASSERT_FALSE(gaveUp);
  EXPECT_TRUE(typeDialog);
  EXPECT_TRUE(stateModal);
  ASSERT_EQ(transientFor.size(), 1u);
  EXPECT_EQ(transientFor[0], xidOf(*w));
  EXPECT_TRUE(ownerDisabled);
  ASSERT_TRUE(active);
  EXPECT_EQ(active->wait(10s), 0);
  EXPECT_EQ(std::stoul("0" + active->output()), xid) << "the box does not have the focus";
  w->Close();
  drain();
}

TEST_F(GtkDialogTest, IconClassAndScreenAsTheDesktopSeesThem) {
  auto* w = openMain();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->SetIcon("skin\\dot_on.png"));
  drain();
  const Window xid = xidOf(*w);
  XClassHint hint{};
  ASSERT_NE(XGetClassHint(xdisplay(), xid, &hint), 0);
  EXPECT_STREQ(hint.res_name, "brevio-setup");
  EXPECT_STREQ(hint.res_class, "brevio-setup");
  XFree(hint.res_name);
  XFree(hint.res_class);
  // _NET_WM_ICON: width, height, then the pixels.
  const std::vector<unsigned long> icon = property(xid, "_NET_WM_ICON", XA_CARDINAL);
  ASSERT_GE(icon.size(), 2u);
  cairo_surface_t* image = w->GetImage("skin\\dot_on.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(icon[0], static_cast<unsigned long>(cairo_image_surface_get_width(image)));
  EXPECT_EQ(icon[1], static_cast<unsigned long>(cairo_image_surface_get_height(image)));
  // xvfb-run's screen is 1280 × 1024 at scale 1.
  const uikit::ScreenFacts f = w->GetScreenFacts();
  EXPECT_EQ(f.width, 1280);
  EXPECT_EQ(f.height, 1024);
  EXPECT_EQ(f.scale, 1);
  w->Close();
  drain();
}

}  // namespace

namespace {

// What the screen shows at (x, y), as 0xRRGGBB.
unsigned long screenPixel(int x, int y) {
  Display* d = xdisplay();
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0xFFFFFFFFul;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFul;
  XDestroyImage(image);
  return pixel;
}

// A transparent window's clear pixels show the desktop, never black: with a
// compositor through its RGBA visual, without one because the shape cuts
// them away. The same window sees the compositor come and go. Also set
// QM_UIKIT_PNG_DIR to see it.
TEST_F(GtkDialogTest, TransparentWindowShowsTheDesktopWithAndWithoutACompositor) {
  Display* d = xdisplay();
  XSetWindowBackground(d, DefaultRootWindow(d), 0x3366CC);
  XClearWindow(d, DefaultRootWindow(d));
  XFlush(d);
  auto* w = new RecordingWindow("Transparent.xml", "TRANS_UI_Frame");
  ASSERT_TRUE(w->Create(nullptr, "Transparent"));
  w->MoveWindow(200, 200);
  w->ShowWindow(true, true);
  ASSERT_TRUE(runUntil([&] { return w->hostWindow()->nativeId() != 0 && gtk_widget_get_mapped(widgetOf(*w)); }));
  const auto settle = [&] {
    const auto until = std::chrono::steady_clock::now() + 700ms;
    const unsigned tick = host().addTimer(50, [] {});  // wakes the loop to look at the time
    runUntil([&] { return std::chrono::steady_clock::now() >= until; });
    host().removeTimer(tick);
    drain();
    XSync(d, False);
  };
  settle();
  struct Phase {
    const char* name;
    bool compositor;
  };
  std::unique_ptr<ChildProcess> compositor;
  for (const Phase& phase : {Phase{"transparent_no_compositor", false}, Phase{"transparent_compositor", true},
                             Phase{"transparent_compositor_gone", false}}) {
    if (phase.compositor && !compositor) {
      compositor = std::make_unique<ChildProcess>(std::vector<std::string>{"xcompmgr"});
      ASSERT_TRUE(compositor->started());
    } else if (!phase.compositor && compositor) {
      compositor.reset();  // ended by its pid
    }
    GdkScreen* screen = gtk_widget_get_screen(widgetOf(*w));
    ASSERT_TRUE(runUntil([&] { return gdk_screen_is_composited(screen) == phase.compositor; })) << phase.name;
    settle();
    screenshot(phase.name);
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(widgetOf(*w)), &ox, &oy);
    // The desktop far from the window, its clear corner, its painted middle.
    const unsigned long desktop = screenPixel(1275, 1015);
    EXPECT_NE(desktop, 0ul) << phase.name;
    EXPECT_EQ(screenPixel(ox + 2, oy + 2), desktop) << phase.name;
    EXPECT_EQ(screenPixel(ox + 60, oy + 60), 0xCC3322ul) << phase.name;
  }
  w->Close();
  drain();
}

}  // namespace
