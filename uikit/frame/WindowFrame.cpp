/*
 * Joins a skinned core_ to a host window and gives the pair a life cycle modelled on Win32.
 * Create() builds the layout, makes the host window and registers the window's id; host events and
 * core notifications then flow into the handlers here. Close() only posts the teardown, which
 * destroyNow() carries out later from the message loop. Posted work and timers carry a WindowId
 * instead of a pointer and go through lookup(), so they do nothing once the window has left the
 * registry.
 */
#include "uikit/frame/WindowFrame.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "uikit/core/AttrParse.h"
#include "uikit/core/LayoutBuilder.h"
#include "uikit/core/SkinPackage.h"
#include "uikit/frame/UiApplication.h"

namespace uikit {
namespace {

// Live windows by id, so a message posted to a window that has gone is
// dropped instead of reaching freed memory. Looked up on the GUI thread;
// the lock covers ids handed out from other threads' constructors.
struct Registry {
  std::mutex mutex;
  std::unordered_map<WindowId, WindowFrame*> windows;
  // Starts at 1 because 0 stands for "no window", as in ownerId_ and the owner argument of
  // MessageBox().
  std::atomic<WindowId> next{1};
};
Registry& registry() {
  static Registry r;
  return r;
}

// Orders shows, so the window shown last is known.
std::atomic<std::uint64_t> showCounter{1};

// The lock guards the map, not the window returned. Use the pointer on the GUI thread, and look
// the id up again after anything that may run a message loop.
WindowFrame* lookup(WindowId id) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.windows.find(id);
  return it == r.windows.end() ? nullptr : it->second;
}

}  // namespace

// The id is taken here, but the registry learns of the window only in Create(); messages posted to
// it find nothing until then.
WindowFrame::WindowFrame() : id_(registry().next++), core_(nullptr) {
  BindNotify("click", [this](const Notification& n) { OnClick(n); });
  core_.onNotify = [this](const Notification& n) { Notify(n); };
  core_.onTooltipPending = [this] { startTooltipTimer(); };
  core_.onTooltip = [this](const std::string& text, int x, int y) {
    if (host_) host_->showTooltip(text, x, y);
  };
}

WindowFrame::~WindowFrame() {
  auto& r = registry();
  {
    std::lock_guard lock(r.mutex);
    r.windows.erase(id_);
  }
  // host() dereferences the current host, so timers can be removed only while one exists. After
  // destroyNow() the timer list is already empty; this covers a window deleted without being
  // closed.
  if (UiApplication::initialized()) {
    for (auto& [id, hostId] : timers_) UiApplication::host().removeTimer(hostId);
    stopTooltipTimer();
  }
  // core_ is destroyed after this body, and its callbacks capture `this`; clearing them keeps it
  // from calling into a half-destroyed window.
  core_.onInvalidate = nullptr;
  core_.onNotify = nullptr;
  core_.onTooltipPending = nullptr;
  core_.onTooltip = nullptr;
}

// One handler per type, compared in lower case: a second binding replaces the first, including the
// "click" one made by the constructor.
void WindowFrame::BindNotify(const std::string& type, std::function<void(const Notification&)> handler) {
  notifyTable_[attr::lower(type)] = std::move(handler);
}

void WindowFrame::Notify(const Notification& msg) {
  auto it = notifyTable_.find(attr::lower(msg.type));
  if (it != notifyTable_.end()) it->second(msg);
}

// For WM_CLOSE, wParam is the result passed to Close(), with 0 turned into IDCANCEL. Messages not
// named here, WM_TIMER among them, have no effect and also return 0.
LParam WindowFrame::HandleMessage(unsigned msg, WParam wParam, LParam) {
  if (msg == WM_CLOSE) {
    Close(static_cast<int>(wParam ? wParam : IDCANCEL));
  } else if (msg == WM_SYSCOMMAND) {
    bool handled = false;
    OnSysCommand(wParam, handled);
  }
  return 0;
}

void WindowFrame::OnSysCommand(WParam command, bool& handled) {
  handled = true;
  if (command == SC_CLOSE)
    Close(IDCANCEL);
  else if (command == SC_MINIMIZE)
    Minimize();
  else if (command == SC_RESTORE)
    BringToFront();
  else
    handled = false;
}

bool WindowFrame::ResponseDefaultKeyEvent(Key key) {
  if (key == Key::Escape) {
    Close(IDCANCEL);
    return true;
  }
  return false;
}

bool WindowFrame::Create(WindowFrame* owner, const std::string& title, int x, int y, int width, int height) {
  std::string error;
  auto package = UiApplication::package(GetResourceType(), GetResourceID(), error);
  if (!package) {
    uiLog(" Window " + GetWindowClassName() + " not created: " + error);
    return false;
  }
  core_.setPackage(package);
  LayoutBuilder builder(package);
  // Must be set before buildWindow(), which creates the controls.
  builder.customControl = [this](std::string_view element) { return CreateControl(element); };
  std::string file = GetSkinFile();
  // Layout paths are archive-relative; the skin folder is only a fallback.
  if (!package->contains(file) && !GetSkinFolder().empty() && package->contains(GetSkinFolder() + file)) {
    file = GetSkinFolder() + file;
  }
  if (!builder.buildWindow(file, core_, error)) {
    uiLog(" Window " + GetWindowClassName() + " not created: " + error);
    return false;
  }
  // The second core decodes the images while this thread makes the host
  // window (for GTK, its first window also loads the theme): first those of
  // the controls the first frame shows, the rest (hidden pages) only after
  // that frame is painted, so they do not delay it.
  std::vector<std::string> shown, hidden;
  for (const LayoutBuilder::ImageUse& use : builder.imageStrings) {
    (use.control->isVisibleInTree() ? shown : hidden).push_back(use.image);
  }
  core_.images().prefetch(shown, hidden);
  const Size size = core_.attributes().size;
  // The layout's size wins; a nonsensical one falls back to the caller's.
  const int w = std::clamp(size.cx > 0 ? size.cx : (width > 0 ? width : 600), 1, 8192);
  // Example for the height: a layout value of 0 with 500 from the caller gives 500, 0 from both
  // gives 400, and 9000 is cut to 8192.
  const int h = std::clamp(size.cy > 0 ? size.cy : (height > 0 ? height : 400), 1, 8192);
  // The owner may close while this window is open (a close posted from a
  // worker): it is found again by id, never through a kept pointer.
  ownerId_ = owner ? owner->id_ : 0;
  host_ = UiApplication::host().createWindow(*this, owner ? owner->host_.get() : nullptr, title, w, h);
  // Connected before resize(), so a repaint requested there can reach the new host window.
  core_.onInvalidate = [this](const Rect& rc) {
    if (host_) host_->invalidate(rc);
  };
  core_.resize(w, h);
  host_->move(x, y);
  {
    // The failure returns all lie above, so a window that could not be built is never found by id.
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.windows[id_] = this;
  }
  created_ = true;
  // Runs last, when controls, host window and registry entry exist and Close() is no longer
  // ignored.
  InitWindow();
  return true;
}

WindowFrame* WindowFrame::owner() const {
  return ownerId_ ? lookup(ownerId_) : nullptr;
}

// Centres on the owner if that is shown, else on the screen. With an owner at left 100, 800 wide,
// and a window 300 wide, x is 100 + (800 - 300) / 2 = 350.
void WindowFrame::CenterWindow() {
  if (!host_) return;
  Rect frame = host_->frameRect();
  Rect area{0, 0, UiApplication::host().screenSize().cx, UiApplication::host().screenSize().cy};
  if (WindowFrame* o = owner(); o && o->host_ && o->host_->isShown()) area = o->host_->frameRect();
  host_->move(area.left + (area.width() - frame.width()) / 2, area.top + (area.height() - frame.height()) / 2);
}

void WindowFrame::ShowWindow(bool show, bool focus) {
  if (!host_) return;
  // Records what the program asked for, not what the desktop shows: Minimize() leaves it set, so
  // TopmostWindow() still considers a minimised window.
  shownByProgram_ = show;
  if (show) shownOrder_ = showCounter++;
  host_->show(show, focus);
}

// Runs a nested message loop until destroyNow() writes the result and the done flag through
// modalDone_ and modalResult_, which point at locals here. Returns 0 without a host window or when
// the quit message ends the loop.
int WindowFrame::ShowModal() {
  if (!host_) return 0;
  bool done = false;
  int result = 0;
  modalDone_ = &done;
  modalResult_ = &result;
  const WindowId ownerId = ownerId_;
  if (WindowFrame* o = owner(); o && o->host_) o->host_->setEnabled(false);
  host_->setModal(true);
  ShowWindow(true, true);
  // `this` may be deleted inside the loop: only locals are used afterwards.
  UiApplication::host().runUntil([&done] { return done; });
  // The pointers lead to this call's locals; left set, a later destroyNow() would write into a
  // stack frame that is gone.
  if (!done) {
    // The quit message ended the loop: the window stays until the process ends.
    modalDone_ = nullptr;
    modalResult_ = nullptr;
  }
  // After a normal close destroyNow() has already enabled the owner; this also covers the quit
  // path. The owner is looked up by the copied id because both windows may be gone.
  if (WindowFrame* o = ownerId ? lookup(ownerId) : nullptr; o && o->host_) o->host_->setEnabled(true);
  return result;
}

// The first call decides the result: Close(1) followed by Close(2) ends with 1. Teardown is posted
// so that a handler which closes its own window can still return through it.
void WindowFrame::Close(int result) {
  if (closing_ || !created_) return;
  closing_ = true;
  closeResult_ = result;
  const WindowId id = id_;
  UiApplication::post([id] {
    if (WindowFrame* w = lookup(id)) w->destroyNow();
  });
}

// Leaves the registry first, so messages and timer calls still queued no longer find the window.
// The modal result is handed over and the owner enabled before this window is hidden.
// OnFinalMessage() comes last because the object may be deleted there; no member may be touched
// after it.
void WindowFrame::destroyNow() {
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.windows.erase(id_);
  }
  for (auto& [id, hostId] : timers_) UiApplication::host().removeTimer(hostId);
  timers_.clear();
  stopTooltipTimer();
  core_.hideTooltip();
  if (modalDone_) {
    *modalResult_ = closeResult_;
    *modalDone_ = true;
    modalDone_ = nullptr;
    modalResult_ = nullptr;
    if (WindowFrame* o = owner(); o && o->host_) o->host_->setEnabled(true);
  }
  core_.onInvalidate = nullptr;
  if (host_) host_->show(false, false);
  host_.reset();
  created_ = false;
  OnFinalMessage();
}

void WindowFrame::MoveWindow(int x, int y) {
  if (host_) host_->move(x, y);
}

// The core is resized at once instead of waiting for the host to report the new size through
// hostResized().
void WindowFrame::ResizeClient(int width, int height) {
  if (host_) host_->resize(width, height);
  core_.resize(width, height);
}

Rect WindowFrame::GetWindowRect() const {
  return host_ ? host_->frameRect() : Rect{};
}

bool WindowFrame::IsWindowVisible() const {
  return host_ && host_->isShown();
}

void WindowFrame::BringToFront() {
  if (!host_) return;
  // Shows again even if already visible, which also renews shownOrder_ and so makes this the last
  // shown window for TopmostWindow().
  ShowWindow(true, true);
  host_->raise();
}

void WindowFrame::Minimize() {
  if (host_) host_->minimize();
}

bool WindowFrame::SetIcon(const std::string& imagePath) {
  cairo_surface_t* image = core_.images().get(imagePath);
  if (!image || !host_) {
    uiLog(" Window " + GetWindowClassName() + ": no icon from \"" + imagePath + "\"");
    return false;
  }
  host_->setIcon(image);
  return true;
}

void WindowFrame::SetAccessibleInfo(const std::string& name, const std::string& description, bool alert) {
  if (host_) host_->setAccessibleInfo(name, description, alert);
}

ScreenFacts WindowFrame::GetScreenFacts() const {
  return UiApplication::host().screenFacts(host_.get());
}

// Disables this window while `dialog` runs and enables it again only if it was enabled before, so
// a window already blocked by its own modal box stays blocked. The result is stored in a variable,
// so `dialog` must not return void.
template <class F>
auto WindowFrame::withOwnerDisabled(F dialog) -> decltype(dialog()) {
  // The system dialog runs a loop of its own in which this window may close
  // (a close posted by a worker): it is found again by id afterwards.
  const WindowId self = id_;
  const bool wasEnabled = host_ && host_->isEnabled();
  if (host_) host_->setEnabled(false);
  auto result = dialog();
  if (WindowFrame* w = lookup(self); w && w->host_ && wasEnabled) w->host_->setEnabled(true);
  return result;
}

std::optional<std::string> WindowFrame::BrowseForFolder(const std::string& initial) {
  if (!host_) return std::nullopt;
  IHostWindow* window = host_.get();
  return withOwnerDisabled([window, &initial] { return UiApplication::host().chooseFolder(window, initial); });
}

// Callable from any thread. Capturing the strings by reference works because invokeOnGui() waits
// for a task that has started and never runs one it gave up. An owner of 0, or one that has
// closed, gives a box without owner. The lambdas return true only because withOwnerDisabled()
// needs a value.
void WindowFrame::MessageBox(WindowId owner, const std::string& text, const std::string& caption) {
  UiApplication::invokeOnGui([owner, &text, &caption] {
    WindowFrame* o = owner ? lookup(owner) : nullptr;
    if (!o || !o->host_) {
      UiApplication::host().messageBox(nullptr, text, caption);
      return true;
    }
    IHostWindow* window = o->host_.get();
    return o->withOwnerDisabled([window, &text, &caption] {
      UiApplication::host().messageBox(window, text, caption);
      return true;
    });
  });
}

// TopmostWindow() has released the registry lock before BringToFront() runs; std::mutex is not
// recursive, so a lookup() during the show would otherwise deadlock.
WindowFrame* WindowFrame::RaiseTopmost() {
  WindowFrame* w = TopmostWindow();
  if (w) w->BringToFront();
  return w;
}

WindowFrame* WindowFrame::TopmostWindow() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  WindowFrame* best = nullptr;
  for (auto& [id, w] : r.windows) {
    if (!w->shownByProgram_ || !w->host_) continue;
    // An open box beats its owner; among equals the one shown last wins.
    const auto rank = [](WindowFrame* f) { return std::make_pair(f->isModal(), f->shownOrder_); };
    if (!best || rank(w) > rank(best)) best = w;
  }
  return best;
}

// Setting an id again replaces its timer. `id` is the window's own number, which timers_ maps to
// the host's id, so two windows can use the same one.
void WindowFrame::SetTimer(unsigned id, unsigned periodMs) {
  KillTimer(id);
  const WindowId self = id_;
  timers_[id] = UiApplication::host().addTimer(periodMs, [self, id] {
    if (WindowFrame* w = lookup(self)) w->HandleMessage(WM_TIMER, id, 0);
  });
}

void WindowFrame::KillTimer(unsigned id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  UiApplication::host().removeTimer(it->second);
  timers_.erase(it);
}

// Each new request restarts the delay, so at most one tooltip timer is pending per window.
void WindowFrame::startTooltipTimer() {
  stopTooltipTimer();
  if (!created_) return;
  const WindowId self = id_;
  tooltipTimer_ = UiApplication::host().addTimer(core_.tooltipDelay(), [self] {
    if (WindowFrame* w = lookup(self)) {
      w->stopTooltipTimer();  // one shot
      w->core_.showTooltip();
    }
  });
}

void WindowFrame::stopTooltipTimer() {
  if (tooltipTimer_) UiApplication::host().removeTimer(tooltipTimer_);
  tooltipTimer_ = 0;
}

void WindowFrame::PostMessage(unsigned msg, WParam wParam, LParam lParam) {
  PostMessageTo(id_, msg, wParam, lParam);
}

// True means the message was posted, not that it arrived: a window gone by then is skipped
// silently. Without a host it returns false, where post() alone would keep the task for the next
// init().
bool WindowFrame::PostMessageTo(WindowId id, unsigned msg, WParam wParam, LParam lParam) {
  if (!UiApplication::initialized()) return false;
  UiApplication::post([id, msg, wParam, lParam] {
    if (WindowFrame* w = lookup(id)) w->HandleMessage(msg, wParam, lParam);
  });
  return true;
}

// Finds hidden windows too. If several share the class name, the map's unspecified order decides
// which one is returned.
WindowFrame* WindowFrame::FindWindow(std::string_view className) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  for (auto& [id, w] : r.windows) {
    if (w->GetWindowClassName() == className) return w;
  }
  return nullptr;
}

// Takes the same path as a posted SC_CLOSE, so OnSysCommand() handles both.
void WindowFrame::hostCloseRequested() {
  HandleMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Controls come first: Escape closes the window only when the core did not use the key.
bool WindowFrame::hostKey(const KeyEvent& ev) {
  if (core_.key(ev)) return true;
  return ResponseDefaultKeyEvent(ev.key);
}

// Updates the core alone, since the host window already has this size; ResizeClient() would ask
// the host to resize again.
void WindowFrame::hostResized(int width, int height) {
  core_.resize(width, height);
}

void WindowFrame::reportMissing(std::string_view name, bool wrongType) const {
  uiLog(" Control not found: window " + GetWindowClassName() + " has no " +
        (wrongType ? "control of the asked type named \"" : "control named \"") + std::string(name) + "\"");
}

}  // namespace uikit
