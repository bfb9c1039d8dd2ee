// The base of every skinned window: builds its layout from the skin package,
// routes notifications through a table by type name, finds controls by name
// (loudly logging names that are missing), runs timers and private messages
// on the GUI thread, shows itself modeless or modal, and deletes itself after
// its final message (so windows live on the heap and nobody deletes them).
//
// Threads: everything on the GUI thread, except PostMessage(), which any
// thread may call (the message is handled on the GUI thread, and dropped if
// the window is gone by then), and MessageBox(), which any thread may call
// (from another thread it waits while the GUI thread shows the box).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "uikit/core/Control.h"
#include "uikit/core/UiLog.h"
#include "uikit/core/WindowCore.h"
#include "uikit/frame/WindowMessages.h"
#include "uikit/host/Host.h"

namespace uikit {

using WindowId = std::uint64_t;

class WindowFrame : public IHostWindowClient {
 public:
  WindowFrame();
  ~WindowFrame() override;
  WindowFrame(const WindowFrame&) = delete;
  WindowFrame& operator=(const WindowFrame&) = delete;

  // What each window class states about itself.
  virtual std::string GetWindowClassName() const = 0;
  virtual std::string GetSkinFolder() { return {}; }
  virtual std::string GetSkinFile() = 0;
  virtual std::string GetResourceType() { return "ZIPRES"; }
  virtual int GetResourceID() { return 138; }

  // Hooks.
  virtual void InitWindow() {}
  virtual void Notify(const Notification& msg);
  virtual void OnClick(const Notification&) {}
  // Private messages, timers (WM_TIMER, wParam = id), WM_CLOSE and
  // WM_SYSCOMMAND arrive here; overrides call the base for the kit's handling.
  virtual LParam HandleMessage(unsigned msg, WParam wParam, LParam lParam);
  virtual void OnSysCommand(WParam command, bool& handled);
  // Keys the controls did not take (Escape closes by default).
  virtual bool ResponseDefaultKeyEvent(Key key);
  // Controls of the window's own types, by element name (null: the kit's).
  virtual std::unique_ptr<Control> CreateControl(std::string_view) { return nullptr; }
  // After the window is gone; the default deletes the object.
  virtual void OnFinalMessage() { delete this; }

  // Builds the layout and the native window. False (one log line) when the
  // layout cannot be built; the window then does not exist.
  bool Create(WindowFrame* owner, const std::string& title, int x = 0, int y = 0, int width = 0, int height = 0);
  void CenterWindow();
  void ShowWindow(bool show = true, bool focus = true);
  // Shows the window modal to its owner and runs a nested loop until Close();
  // returns the Close() result (0 when the loop ended by the quit message).
  int ShowModal();
  // Closes the window soon (on the GUI thread, after the current handler).
  void Close(int result = IDOK);
  void MoveWindow(int x, int y);
  void ResizeClient(int width, int height);
  Rect GetWindowRect() const;
  bool IsWindowVisible() const;
  void BringToFront();
  void Minimize();
  // The window's icon: an image of the skin package (or one added to the
  // image store). False (one log line) when it cannot be read.
  bool SetIcon(const std::string& imagePath);
  // What screen readers hear for the window itself: a name (else its
  // title), a description, and whether it is an alert (a message box).
  void SetAccessibleInfo(const std::string& name, const std::string& description, bool alert);
  // The monitor the window is on (device pixels and scale).
  ScreenFacts GetScreenFacts() const;
  // The system's folder picker over this window; nothing when cancelled.
  // The window takes no input while the picker is open.
  std::optional<std::string> BrowseForFolder(const std::string& initial);
  // A plain system message box with an OK button, over the live window
  // `owner` (0 or a closed window: none). Any thread; returns when it is
  // closed (at once when there is no GUI to show it).
  static void MessageBox(WindowId owner, const std::string& text, const std::string& caption = {});
  // The live window a user should see now: the innermost open modal box
  // that is shown, else the last shown window; null when none is shown.
  static WindowFrame* TopmostWindow();
  // Brings TopmostWindow() to the front (a second start of the program asks
  // for this); returns it, or null when no window is shown.
  static WindowFrame* RaiseTopmost();

  void SetTimer(unsigned id, unsigned periodMs);
  void KillTimer(unsigned id);
  // Any thread.
  void PostMessage(unsigned msg, WParam wParam = 0, LParam lParam = 0);
  static bool PostMessageTo(WindowId id, unsigned msg, WParam wParam = 0, LParam lParam = 0);
  WindowId GetId() const { return id_; }
  // The live window of a class, or null (GUI thread).
  static WindowFrame* FindWindow(std::string_view className);

  // Finds a control by name and type. A missing name or wrong type is
  // logged loudly (the code expected it) and gives null.
  template <class T = Control>
  T* Find(std::string_view name) {
    Control* c = core_.findByName(name);
    T* typed = dynamic_cast<T*>(c);
    if (!typed) reportMissing(name, c != nullptr);
    return typed;
  }
  // The same without the log line, for controls that are optional.
  template <class T = Control>
  T* FindOptional(std::string_view name) {
    return dynamic_cast<T*>(core_.findByName(name));
  }

  // The image store: the first image added under a name wins.
  bool AddImage(const std::string& name, cairo_surface_t* image) { return core_.images().add(name, image); }
  cairo_surface_t* GetImage(const std::string& name) { return core_.images().get(name); }

  WindowCore& core() override { return core_; }
  void hostCloseRequested() override;
  // Keys: the controls first (Tab order, lists, edits), then the window's hook.
  bool hostKey(const KeyEvent& ev) override;
  void hostResized(int width, int height) override;
  IHostWindow* hostWindow() const { return host_.get(); }
  // The owner while it lives (null once it has closed).
  WindowFrame* owner() const;
  bool isModal() const { return modalDone_ != nullptr; }

 protected:
  // Binds a notification type (compared without regard to case) to a
  // handler; the base binds "click" to OnClick.
  void BindNotify(const std::string& type, std::function<void(const Notification&)> handler);

 private:
  void reportMissing(std::string_view name, bool wrongType) const;
  void startTooltipTimer();
  void stopTooltipTimer();
  void destroyNow();
  // Runs a system dialog over this window with the window disabled.
  template <class F>
  auto withOwnerDisabled(F dialog) -> decltype(dialog());

  WindowId id_;
  WindowCore core_;
  std::unique_ptr<IHostWindow> host_;
  WindowId ownerId_ = 0;
  std::map<std::string, std::function<void(const Notification&)>> notifyTable_;
  std::map<unsigned, unsigned> timers_;  // our id -> host timer id
  unsigned tooltipTimer_ = 0;            // host timer id of the hover delay
  bool* modalDone_ = nullptr;
  int* modalResult_ = nullptr;
  int closeResult_ = IDOK;
  bool closing_ = false;
  bool created_ = false;
  std::uint64_t shownOrder_ = 0;  // when the program last showed it (TopmostWindow)
  bool shownByProgram_ = false;
};

}  // namespace uikit
