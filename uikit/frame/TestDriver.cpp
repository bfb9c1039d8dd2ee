/*
 * Turns calls that name a control into input at window coordinates, and reads the resulting state
 * back from the control tree. Lookups go through find(), which brings the layout up to date first
 * so that rectangles are current. Every input method checks acceptsInput(), directly or through
 * clickAt(), and typeText(), clickLink() and chooseItem() build on the click methods. A true
 * result from a click means the input was sent, not that a control reacted. The static helpers
 * work on the application's host and open windows instead of window_.
 */
#include "uikit/frame/TestDriver.h"

#include "uikit/controls/Combo.h"
#include "uikit/controls/Label.h"
#include "uikit/controls/Option.h"
#include "uikit/core/TabLayout.h"
#include "uikit/core/UiLog.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/frame/WindowFrame.h"
#include "uikit/host/HeadlessHost.h"

namespace uikit {

Control* TestDriver::find(std::string_view name) const {
  window_.core().layoutIfNeeded();
  return window_.core().findByName(name);
}

Rect TestDriver::rectOf(std::string_view name) const {
  Control* c = find(name);
  return c ? c->rect() : Rect{};
}

bool TestDriver::acceptsInput() const {
  const IHostWindow* host = window_.hostWindow();
  return host && host->isEnabled();
}

bool TestDriver::clickAt(int x, int y) {
  if (!acceptsInput()) return false;
  WindowCore& core = window_.core();
  core.layoutIfNeeded();
  // The move comes first so that the core knows which control is under the pointer before the
  // press.
  core.mouseMove(x, y);
  core.mouseDown(x, y);
  core.mouseUp(x, y);
  return true;
}

bool TestDriver::click(std::string_view name) {
  Control* c = find(name);
  const Size size = window_.core().size();
  if (!c || !c->isVisibleInTree() || c->rect().intersected(Rect{0, 0, size.cx, size.cy}).empty()) return false;
  // Aims at the centre of the part inside the window. In a window 600 wide, a control spanning x
  // 580 to 640 is cut to 580 to 600 and clicked at 590.
  const Rect r = c->rect().intersected(Rect{0, 0, size.cx, size.cy});
  return clickAt(r.left + r.width() / 2, r.top + r.height() / 2);
}

bool TestDriver::clickLink(std::string_view name, int index) {
  auto* label = dynamic_cast<Label*>(find(name));
  if (!label || !label->isVisibleInTree()) return false;
  const Rect r = label->rect();
  // Scan the text area for a point over the link (texts are small).
  for (int y = r.top + 1; y < r.bottom; y += 3) {
    for (int x = r.left + 1; x < r.right; x += 3) {
      if (label->linkAt(x, y) == index) return clickAt(x, y);
    }
  }
  return false;
}

bool TestDriver::chooseItem(std::string_view comboName, int index) {
  if (!acceptsInput()) return false;
  auto* combo = dynamic_cast<Combo*>(find(comboName));
  if (!combo || !combo->isVisibleInTree()) return false;
  if (!combo->isOpen() && !click(comboName)) return false;
  // click() reports only that the input was sent, so the combo is asked again whether it really
  // opened.
  if (!combo->isOpen()) return false;
  ListItem* item = combo->itemAt(index);
  if (!item || !item->isVisible()) return false;
  // Scroll the list until the item is inside the drop box.
  for (int i = 0; i < 64; ++i) {
    const Rect box = combo->overlayRect();
    const Rect r = combo->itemRect(index);
    if (r.top >= box.top && r.bottom <= box.bottom) break;
    window_.core().wheel(box.left + 2, box.top + 2, r.top < box.top ? 1 : -1);
  }
  const Rect r = combo->itemRect(index);
  return clickAt(r.left + r.width() / 2, r.top + r.height() / 2);
}

bool TestDriver::typeText(std::string_view name, const std::string& text) {
  if (!click(name)) return false;
  // The click may leave the focus elsewhere, and textInput() names no target, so the text is sent
  // only if this control has the focus. The name is looked up again because handlers of the click
  // may have changed the tree.
  if (window_.core().focus() != find(name)) return false;
  window_.core().textInput(text);
  return true;
}

bool TestDriver::pressKey(Key key, bool shift) {
  if (!acceptsInput()) return false;
  KeyEvent ev;
  ev.key = key;
  ev.shift = shift;
  // Goes through the frame rather than straight to the core, so the frame's own key handling takes
  // part.
  return window_.hostKey(ev);
}

bool TestDriver::wheel(std::string_view name, int delta, bool horizontal) {
  if (!acceptsInput()) return false;
  Control* c = find(name);
  if (!c) return false;
  const Size size = window_.core().size();
  const Rect r = c->rect().intersected(Rect{0, 0, size.cx, size.cy});
  if (r.empty()) return false;
  // Visibility is not checked here, unlike in click() and hover(); the core gets only the point.
  window_.core().wheel(r.left + r.width() / 2, r.top + r.height() / 2, delta, horizontal);
  return true;
}

bool TestDriver::hover(std::string_view name) {
  if (!acceptsInput()) return false;
  Control* c = find(name);
  const Size size = window_.core().size();
  if (!c || !c->isVisibleInTree()) return false;
  const Rect r = c->rect().intersected(Rect{0, 0, size.cx, size.cy});
  if (r.empty()) return false;
  // A new hint does not show at once: the core first asks the frame to wait tooltipDelay(), 500 ms
  // by default.
  window_.core().mouseMove(r.left + r.width() / 2, r.top + r.height() / 2);
  return true;
}

std::string TestDriver::tooltip() const {
  const TooltipState& t = window_.core().tooltip();
  return t.shown ? t.text : std::string();
}

std::string TestDriver::text(std::string_view name) const {
  Control* c = find(name);
  // Tested first because a combo's answer is its selected item, not its own text property. A
  // missing control gives an empty string, the same as an empty text.
  if (auto* combo = dynamic_cast<Combo*>(c)) return combo->selectedText();
  return c ? c->text() : std::string();
}

bool TestDriver::visible(std::string_view name) const {
  Control* c = find(name);
  // A missing control also reads as false, so a test for "hidden" should check find() as well;
  // enabled() and selected() behave alike.
  return c && c->isVisibleInTree();
}

bool TestDriver::enabled(std::string_view name) const {
  Control* c = find(name);
  return c && c->isEnabledInTree();
}

bool TestDriver::selected(std::string_view name) const {
  auto* o = dynamic_cast<Option*>(find(name));
  return o && o->isSelected();
}

int TestDriver::selectedIndex(std::string_view name) const {
  Control* c = find(name);
  if (auto* combo = dynamic_cast<Combo*>(c)) return combo->selectedIndex();
  if (auto* tab = dynamic_cast<TabLayout*>(c)) return tab->selectedIndex();
  // Reached for a missing control and for one that is neither a combo nor a tab layout.
  return -1;
}

bool TestDriver::renderPng(const std::string& path, int scale) const {
  cairo_surface_t* s = window_.core().paintImage(scale);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

bool TestDriver::renderControlPng(std::string_view name, const std::string& path) const {
  Control* c = find(name);
  if (!c || c->rect().empty()) return false;
  const Rect r = c->rect();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.width(), r.height());
  cairo_t* cr = cairo_create(s);
  // Shifts the window so that the control's corner lands on the image's origin: a control at (120,
  // 80) is drawn at (0, 0). The window's own paint runs, so whatever it draws over that area shows
  // too.
  cairo_translate(cr, -r.left, -r.top);
  window_.core().paint(cr, r);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

int TestDriver::advanceClock(std::chrono::milliseconds step) {
  auto* headless = dynamic_cast<HeadlessHost*>(&UiApplication::host());
  // Other hosts have no test clock, so 0 can mean that nothing was advanced as well as that no
  // timer fell due.
  if (!headless) return 0;
  headless->useTestClock();
  return headless->advanceClock(step);
}

WindowFrame* TestDriver::openModal() {
  WindowFrame* w = WindowFrame::TopmostWindow();
  // Looks only at the topmost window; a modal box beneath a non-modal one gives null.
  return w && w->isModal() ? w : nullptr;
}

void TestDriver::whenOpen(std::string className, std::function<void(WindowFrame&)> action, int maxChecks) {
  // Each look is a posted task that posts the next, so other work can run in between, including
  // inside a modal loop. With maxChecks 3 it looks at counts 3, 2 and 1, then logs. The lambda is
  // mutable so that the name and action can be moved on.
  UiApplication::post([className = std::move(className), action = std::move(action), maxChecks]() mutable {
    WindowFrame* w = WindowFrame::FindWindow(className);
    if (w && w->IsWindowVisible()) {
      action(*w);
    } else if (maxChecks > 1) {
      whenOpen(std::move(className), std::move(action), maxChecks - 1);
    } else {
      uiLog(" Test driver: no window " + className + " opened; the action did not run");
    }
  });
}

int TestDriver::pump() const {
  auto* headless = dynamic_cast<HeadlessHost*>(&UiApplication::host());
  return headless ? headless->pump() : 0;
}

}  // namespace uikit
