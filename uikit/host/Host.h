// The narrow interface between the kit and whatever shows its windows: the
// GTK host (real windows) or the headless host (images in memory). The core
// knows nothing else about the host.
//
// Threads: everything runs on the GUI thread (the thread that created the
// host), except IHost::post(), which any thread may call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "uikit/core/Geometry.h"
#include "uikit/core/Input.h"

namespace uikit {

class WindowCore;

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
  virtual void invalidate(const Rect& rc) = 0;
  // Device pixels per layout pixel (2 on a HiDPI monitor).
  virtual int scale() const = 0;
  // Shows a hover hint at (x, y) in window pixels; an empty text hides it.
  virtual void showTooltip(const std::string& text, int x, int y) = 0;
  // The native window id (X11 window for the GTK host; 0 headless).
  virtual std::uintptr_t nativeId() const = 0;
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
  virtual Size screenSize() const = 0;
  virtual bool isGuiThread() const = 0;
};

}  // namespace uikit
