// The narrow interface between the kit and whatever shows its windows: the
// GTK host (real windows) or the headless host (images in memory). The core
// knows nothing else about the host.
//
// Threads: everything runs on the GUI thread (the thread that created the
// host), except IHost::post() and IHost::quit(), which any thread may call.
// Work other threads need (a message box from a worker) reaches the GUI
// thread through UiApplication::invokeOnGui.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "uikit/core/Geometry.h"
#include "uikit/core/Input.h"

namespace uikit {

class WindowCore;

// The monitor a window is on, in device pixels, and its scale (device pixels
// per layout pixel).
struct ScreenFacts {
  int width = 0;
  int height = 0;
  int scale = 1;
};

// What a host window calls back into (the window frame).
class IHostWindowClient {
 public:
  virtual ~IHostWindowClient() = default;
  virtual WindowCore& core() = 0;
  // The user asked to close (window manager close button, Alt+F4).
  virtual void hostCloseRequested() = 0;
  // A key before the core sees it; true when the frame handled it.
  virtual bool hostKey(const KeyEvent& ev) = 0;
  virtual void hostResized(int width, int height) = 0;
};

class IHostWindow {
 public:
  virtual ~IHostWindow() = default;
  virtual void setTitle(const std::string& title) = 0;
  virtual void resize(int width, int height) = 0;
  virtual void move(int x, int y) = 0;
  // Outer position and size on the screen.
  virtual Rect frameRect() const = 0;
  virtual void show(bool visible, bool focus) = 0;
  virtual bool isShown() const = 0;
  // Brings the window to the front (also from minimised).
  virtual void raise() = 0;
  virtual void minimize() = 0;
  // A disabled window takes no input (its modal child is open).
  virtual void setEnabled(bool enabled) = 0;
  virtual bool isEnabled() const = 0;
  // Marks the window as a modal dialog of its owner (window managers keep it
  // above the owner and give it the focus). Called before it is shown.
  virtual void setModal(bool modal) = 0;
  // The window's icon (window list, task switcher); the host keeps its own copy.
  virtual void setIcon(cairo_surface_t* image) = 0;
  virtual void invalidate(const Rect& rc) = 0;
  // Device pixels per layout pixel (2 on a HiDPI monitor).
  virtual int scale() const = 0;
  // Shows a hover hint at (x, y) in window pixels; an empty text hides it.
  virtual void showTooltip(const std::string& text, int x, int y) = 0;
  // The native window id (X11 window for the GTK host; 0 headless).
  virtual std::uintptr_t nativeId() const = 0;
  // What screen readers hear for the window itself (its title unless a
  // name is given), and whether it is an alert (a message box).
  virtual void setAccessibleInfo(const std::string& name, const std::string& description, bool alert) = 0;
};

class IHost {
 public:
  virtual ~IHost() = default;
  virtual std::unique_ptr<IHostWindow> createWindow(IHostWindowClient& client, IHostWindow* owner,
                                                    const std::string& title, int width, int height) = 0;
  // Runs `task` on the GUI thread soon, in posting order. Any thread.
  virtual void post(std::function<void()> task) = 0;
  // Repeating timer on the GUI thread; returns a non-zero id.
  virtual unsigned addTimer(unsigned periodMs, std::function<void()> tick) = 0;
  virtual void removeTimer(unsigned id) = 0;
  // Runs the event loop until done() is true or quit() was called. Nests.
  virtual void runUntil(const std::function<bool()>& done) = 0;
  // Ends every running loop (the quit message). Any thread.
  virtual void quit() = 0;
  virtual bool quitRequested() const = 0;
  // The primary monitor's size in layout pixels (centring).
  virtual Size screenSize() const = 0;
  // The monitor `window` is on (null: the primary one).
  virtual ScreenFacts screenFacts(const IHostWindow* window) const = 0;
  virtual bool isGuiThread() const = 0;
  // The folder picker (new folders allowed), owned by `owner` (may be null),
  // opening at `initial` when it is given. Returns once the user has chosen:
  // the folder, or nothing when cancelled.
  virtual std::optional<std::string> chooseFolder(IHostWindow* owner, const std::string& initial) = 0;
  // A plain message box with one OK button; returns once it is closed.
  virtual void messageBox(IHostWindow* owner, const std::string& text, const std::string& caption) = 0;
  // The name desktops match windows to the program's .desktop file by (the
  // X11 WM_CLASS); set before the first window.
  virtual void setApplicationId(const std::string& id) = 0;
};

}  // namespace uikit
