/*
 * Keeps one window's control tree laid out, painted and fed with input, and reports outward
 * through callbacks that may be unset. Changes only mark the layout dirty and invalidate a
 * rectangle; the next paint, mouse press, move, wheel or key runs the layout before it looks at
 * positions. Input is routed through shared raw pointers to the hovered, pressed, focused and
 * overlay controls, which the tree owns, so forget() has to run before a control dies. Mouse moves
 * also arm the tooltip, which showTooltip() later checks against the current state.
 */
#include "uikit/core/WindowCore.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "uikit/core/Control.h"
#include "uikit/core/SkinPackage.h"

namespace uikit {

// images_ is built from the member because the parameter has already been moved from; this needs
// package_ declared before images_. The default clipboard is a string in this object, and its
// request answers before returning.
WindowCore::WindowCore(std::shared_ptr<const SkinPackage> package) : package_(std::move(package)), images_(package_) {
  setClipboard = [this](const std::string& s) { localClipboard_ = s; };
  requestClipboard = [this](const std::function<void(const std::string&)>& done) { done(localClipboard_); };
}

// The pointers go first, so nothing that runs while the tree is being destroyed can reach a dying
// control through them.
WindowCore::~WindowCore() {
  overlay_ = hot_ = pushed_ = focus_ = pasteTarget_ = nullptr;
  tooltip_ = TooltipState{};
  root_.reset();
}

void WindowCore::setPackage(std::shared_ptr<const SkinPackage> package) {
  package_ = std::move(package);
  images_.setPackage(package_);
}

void WindowCore::setRoot(std::unique_ptr<Control> root) {
  root_ = std::move(root);
  if (root_) root_->attach(this, nullptr);
  needLayout();
}

Control* WindowCore::findByName(std::string_view name) const {
  if (!root_ || name.empty()) return nullptr;
  return root_->findByName(name);
}

void WindowCore::setLanguage(std::string language) {
  language_ = std::move(language);
  invalidate(Rect{0, 0, size_.cx, size_.cy});
}

void WindowCore::resize(int width, int height) {
  size_ = Size{width, height};
  needLayout();
}

void WindowCore::needLayout() {
  layoutDirty_ = true;
  invalidate(Rect{0, 0, size_.cx, size_.cy});
}

// The flag is cleared after the layout, so requests made by controls during it are dropped instead
// of causing another pass. It is cleared before laidOut(), so a request made by that callback
// survives until the next call.
void WindowCore::layoutIfNeeded() {
  if (!layoutDirty_) return;
  if (root_) root_->layout(Rect{0, 0, size_.cx, size_.cy});
  // Layout may have made controls visible that asked for a relayout.
  layoutDirty_ = false;
  laidOut();
}

void WindowCore::invalidate(const Rect& rc) {
  if (onInvalidate && !rc.empty()) onInvalidate(rc);
}

cairo_surface_t* WindowCore::paintImage(double scale) {
  // Sizes round to the nearest pixel: a width of 101 at scale 1.5 gives 152. The scale on the
  // context lets paint() keep working in window pixels.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::lround(size_.cx * scale)),
                                                  static_cast<int>(std::lround(size_.cy * scale)));
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, scale, scale);
  paint(cr, Rect{0, 0, size_.cx, size_.cy});
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

void WindowCore::paint(cairo_t* cr, const Rect& dirty) {
  layoutIfNeeded();
  cairo_save(cr);
  cairo_rectangle(cr, dirty.left, dirty.top, dirty.width(), dirty.height());
  cairo_clip(cr);
  const Color bk = attrs_.transparent ? 0 : attrs_.bkColor;
  // SOURCE replaces the old pixels, alpha included. With OVER, a transparent background would
  // leave the previous frame showing through.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, ((bk >> 16) & 0xFF) / 255.0, ((bk >> 8) & 0xFF) / 255.0, (bk & 0xFF) / 255.0,
                        ((bk >> 24) & 0xFF) / 255.0);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (root_) root_->paint(cr, dirty);
  paintFocusMark(cr);
  if (overlay_) overlay_->paintOverlay(cr);
  const std::vector<Rect> cuts = cornerCuts();
  // The corners are cleared last, so neither controls, focus mark nor overlay can leave pixels
  // there. The dirty clip still applies.
  if (!cuts.empty()) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    for (const Rect& r : cuts) cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
    cairo_fill(cr);
  }
  cairo_restore(cr);
  // Images held back for later frames start decoding once one is painted.
  images_.laterMayStart();
  if (onPainted) onPainted();
}

void WindowCore::notify(const Notification& n) {
  if (onNotify) onNotify(n);
}

void WindowCore::forget(Control* c) {
  // Walks up the parent links, so forgetting a container also drops pointers to controls within
  // it. The links must therefore still be intact when this is called. Hover, press and focus end
  // without their usual leave or focus callbacks.
  auto inside = [c](Control* x) {
    for (; x; x = x->parent()) {
      if (x == c) return true;
    }
    return false;
  };
  if (inside(hot_)) hot_ = nullptr;
  if (inside(pushed_)) pushed_ = nullptr;
  if (inside(focus_)) focus_ = nullptr;
  if (inside(overlay_)) overlay_ = nullptr;
  if (inside(pasteTarget_)) pasteTarget_ = nullptr;
  if (inside(tooltip_.owner) || inside(tipOwner_)) {
    hideTooltip();
    tipOwner_ = nullptr;
    tipText_.clear();
  }
}

void WindowCore::paste(Control* target) {
  if (!requestClipboard) return;
  pasteTarget_ = target;
  // The answer may come later, so the callback reads pasteTarget_ instead of capturing the target:
  // forget() can then cancel the paste by clearing the member.
  requestClipboard([this](const std::string& text) {
    if (pasteTarget_ && pasteTarget_->isEnabledInTree()) pasteTarget_->onTextInput(text);
  });
}

void WindowCore::showTooltip() {
  if (!tooltipPending_) return;
  tooltipPending_ = false;
  // The delay may end after the pointer has moved on or the control was hidden, so the hint shows
  // only if the hovered control is still the one it was armed for.
  if (!hot_ || hot_ != tipOwner_ || tipText_.empty() || !hot_->isVisibleInTree()) return;
  tooltip_ = TooltipState{true, tipText_, hot_, mouseX_, mouseY_ + 20};
  if (onTooltip) onTooltip(tooltip_.text, tooltip_.x, tooltip_.y);
}

// Dropping the pending flag makes a delay that is already running end without effect. tipOwner_
// and tipText_ stay, so moving on within the same control and hint does not arm it again.
void WindowCore::hideTooltip() {
  tooltipPending_ = false;
  if (!tooltip_.shown) return;
  tooltip_ = TooltipState{};
  if (onTooltip) onTooltip(std::string(), 0, 0);
}

void WindowCore::setOverlay(Control* owner) {
  if (overlay_ == owner) return;
  Control* previous = overlay_;
  if (previous) invalidate(previous->overlayRect());
  // The old area is invalidated while its owner is still the overlay, and the new owner is in
  // place before onOverlayClosed() runs, so that callback sees the final state.
  overlay_ = owner;
  if (overlay_) invalidate(overlay_->overlayRect());
  if (previous) previous->onOverlayClosed();
}

void WindowCore::mouseMove(int x, int y) {
  layoutIfNeeded();
  mouseX_ = x;
  mouseY_ = y;
  // A pressed control captures the mouse: it gets the moves wherever the pointer is, and no other
  // control becomes hot until release.
  if (pushed_) {
    pushed_->onMouseMove(x, y);
    // A pressed button shows "hot" only while the pointer is over it.
    Control* under = root_ ? root_->findAt(x, y) : nullptr;
    // Acts only when the pointer has crossed the pressed control's edge, that is, when "over it"
    // and "hot" disagree.
    if ((under == pushed_) != (hot_ == pushed_)) {
      if (hot_ == pushed_) {
        pushed_->onMouseLeave();
        hot_ = nullptr;
      } else {
        hot_ = pushed_;
        pushed_->onMouseEnter();
      }
    }
    return;
  }
  Control* under = nullptr;
  if (overlay_ && overlay_->overlayRect().contains(x, y)) {
    under = overlay_;
  } else if (root_) {
    under = root_->findAt(x, y);
  }
  if (under != hot_) {
    if (hot_) hot_->onMouseLeave();
    hot_ = under;
    // A disabled control still becomes hot and is asked for its tooltip below, but gets no enter
    // or move calls.
    if (hot_ && hot_->isEnabledInTree()) hot_->onMouseEnter();
  }
  // The hint follows the control (or list item) under the mouse; a new one
  // waits for the delay again.
  std::string tip = hot_ ? hot_->tooltipAt(x, y) : std::string();
  if (hot_ != tipOwner_ || tip != tipText_) {
    // Must come before the new hint is armed, because it clears tooltipPending_.
    hideTooltip();
    tipOwner_ = hot_;
    tipText_ = std::move(tip);
    if (!tipText_.empty()) {
      tooltipPending_ = true;
      if (onTooltipPending) onTooltipPending();
    }
  }
  if (hot_ && hot_->isEnabledInTree()) hot_->onMouseMove(x, y);
}

void WindowCore::mouseDown(int x, int y) {
  layoutIfNeeded();
  hideTooltip();
  if (overlay_ && !overlay_->overlayRect().contains(x, y) && !overlay_->rect().contains(x, y)) {
    // A click outside an open list closes it and does nothing else.
    setOverlay(nullptr);
    return;
  }
  // Brings hot_ up to date for this point, since a press need not follow a move to the same place.
  mouseMove(x, y);
  Control* target = hot_;
  if (!target || !target->isEnabledInTree()) {
    // Pressing empty space or a disabled control that cannot take focus drops the focus; a
    // disabled but focusable one leaves it where it was.
    if (focus_ && (!target || !target->focusable())) setFocus(nullptr);
    return;
  }
  if (target->focusable()) setFocus(target);
  pushed_ = target;
  target->onMouseDown(x, y);
}

void WindowCore::mouseUp(int x, int y) {
  Control* target = pushed_;
  // Ends the capture before the handler runs, so the handler and the mouseMove() below already see
  // no pressed control and hovering works normally again.
  pushed_ = nullptr;
  if (target) target->onMouseUp(x, y);
  mouseMove(x, y);
}

void WindowCore::mouseLeave() {
  hideTooltip();
  // During a press the control keeps its hot state, as the capture lasts until mouseUp().
  if (hot_ && !pushed_) {
    hot_->onMouseLeave();
    hot_ = nullptr;
    tipOwner_ = nullptr;
    tipText_.clear();
  }
}

void WindowCore::wheel(int x, int y, int delta, bool horizontal) {
  layoutIfNeeded();
  hideTooltip();
  if (overlay_) {
    overlay_->onWheel(delta, horizontal);
    return;
  }
  Control* under = root_ ? root_->findAt(x, y) : nullptr;
  if (under) under->onWheel(delta, horizontal);
  // Scrolling may have put another control under a pointer that did not move, so hover and tooltip
  // are worked out again.
  mouseMove(x, y);
}

bool WindowCore::key(const KeyEvent& ev) {
  layoutIfNeeded();
  hideTooltip();
  // The overlay gets the first chance, even at Tab. Ctrl+Tab is not used for focus moves and goes
  // on to the focused control.
  if (overlay_ && overlay_->onKey(ev)) return true;
  if (ev.key == Key::Tab && !ev.ctrl) {
    moveFocus(ev.shift);
    return true;
  }
  if (focus_ && focus_->isEnabledInTree() && focus_->isVisibleInTree()) return focus_->onKey(ev);
  return false;
}

void WindowCore::textInput(const std::string& text) {
  if (focus_ && focus_->isEnabledInTree()) focus_->onTextInput(text);
}

bool WindowCore::focusMarkPlace(Rect& around, Rect& clip) const {
  if (!focus_ || !focus_->isShowing()) return false;
  around = focus_->focusRect();
  clip = Rect{0, 0, size_.cx, size_.cy};
  // Inside a scrolled view the mark goes around the part in view, and may
  // use the view's margins; elsewhere it may reach over its neighbours.
  for (const Control* p = focus_->parent(); p; p = p->parent()) {
    const Rect view = p->childClip();
    // An ancestor that gives its children its whole rectangle does not narrow the mark. For one
    // with rect (0,0,200,100) and child clip (10,10,190,90), a focus rectangle (20,80,60,120) is
    // cut to (20,80,60,90), while the mark may paint down to 100.
    if (view == p->rect()) continue;
    around = around.intersected(view);
    clip = clip.intersected(p->rect());
  }
  return !around.empty() && !clip.empty();
}

Rect WindowCore::focusMarkBounds() const {
  Rect around, clip;
  if (!focusMarkPlace(around, clip)) return {};
  const int out = kFocusGap + kFocusWidth + 1;
  return around.inflated(out).intersected(clip);
}

void WindowCore::paintFocusMark(cairo_t* cr) {
  Rect around, clip;
  if (!focusMarkPlace(around, clip)) return;
  cairo_save(cr);
  cairo_rectangle(cr, clip.left, clip.top, clip.width(), clip.height());
  cairo_clip(cr);
  const double radius = focus_->focusRadius();
  auto ring = [&](double outset, double width, Color color) {
    // Cairo centres a stroke on its path, so half the width is added to the outset. The white ring
    // covers 4 to 5 pixels out, the coloured one 2 to 4.
    const double d = outset + width / 2;
    const double x = around.left - d, y = around.top - d, w = around.width() + 2 * d, h = around.height() + 2 * d;
    // Limited to half of each side so that the corner arcs of a small control do not overlap.
    const double r = std::min({radius + d, w / 2, h / 2});
    cairo_new_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, G_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, G_PI / 2, G_PI);
    cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                          ((color >> 24) & 0xFF) / 255.0);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  };
  ring(kFocusGap + kFocusWidth, 1, 0xFFFFFFFFu);
  ring(kFocusGap, kFocusWidth, attrs_.focusColor);
  cairo_restore(cr);
}

void WindowCore::setFocus(Control* c) {
  if (c == focus_) return;
  // The bounds depend on focus_, so they are invalidated both before and after the change: once to
  // erase the old mark, once to draw the new.
  invalidate(focusMarkBounds());
  Control* old = focus_;
  focus_ = c;
  invalidate(focusMarkBounds());
  if (old) {
    old->onFocus(false);
    accessChanged(*old, AccessChange::Focus);
    notify(Notification{"killfocus", old, 0, 0, {}});
  }
  if (c) {
    c->onFocus(true);
    accessChanged(*c, AccessChange::Focus);
    notify(Notification{"setfocus", c, 0, 0, {}});
  }
}

void WindowCore::moveFocus(bool backwards) {
  if (!root_) return;
  std::vector<Control*> order;
  root_->forEach([&](Control& c) {
    if (c.focusable() && c.wantsKeyboard()) order.push_back(&c);
  });
  if (order.empty()) return;
  // The list's size stands for "focus not in the list"; Tab then starts at the first control and
  // Shift+Tab at the last.
  std::size_t at = order.size();
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == focus_) at = i;
  }
  std::size_t next;
  if (at == order.size())
    next = backwards ? order.size() - 1 : 0;
  else
    next = backwards ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
  setFocus(order[next]);
}

std::vector<Rect> WindowCore::cornerCuts(Size roundCorner, Size window) {
  std::vector<Rect> cuts;
  const double rx = roundCorner.cx / 2.0, ry = roundCorner.cy / 2.0;
  const int w = window.cx, h = window.cy;
  if (rx <= 0 || ry <= 0 || w <= 0 || h <= 0) return cuts;
  // A row keeps only pixels wholly inside the curve at the row's middle, so
  // the shape has no half-covered pixels (a shaped window has none either).
  for (int y = 0; y < static_cast<int>(std::ceil(ry)) && 2 * y < h; ++y) {
    const double dy = (ry - y - 0.5) / ry;
    const double inside = dy <= 0 ? rx : rx * std::sqrt(1.0 - dy * dy);
    // For a corner of 8 x 8 the radius is 4. Row 0 has dy 0.875 and inside about 1.94, so 2.06
    // rounds up to a cut of 3; rows 1 to 3 cut 1 each. The 1e-9 keeps rounding noise from costing
    // an extra pixel, and w / 2 keeps left and right cuts apart.
    const int cut = std::min(static_cast<int>(std::ceil(rx - inside - 1e-9)), w / 2);
    if (cut <= 0) continue;
    cuts.push_back(Rect{0, y, cut, y + 1});
    cuts.push_back(Rect{w - cut, y, w, y + 1});
    cuts.push_back(Rect{0, h - 1 - y, cut, h - y});
    cuts.push_back(Rect{w - cut, h - 1 - y, w, h - y});
  }
  return cuts;
}

bool WindowCore::isCaption(int x, int y) const {
  // An open list lies over everything: a press anywhere goes to it (inside,
  // to choose; outside, to close it), never to a window move.
  if (overlay_) return false;
  const Rect& c = attrs_.caption;
  if (c.bottom <= 0) return false;
  // The caption's right is a margin from the window's right edge and its bottom is a y position:
  // (0,0,40,30) in a window 600 wide covers x 0 to 560, y 0 to 30.
  const Rect area{c.left, c.top, size_.cx - c.right, c.bottom};
  if (!area.contains(x, y)) return false;
  Control* under = root_ ? root_->findAt(x, y) : nullptr;
  return !under || !under->interactive();
}

// Bits add up at corners: with borders of 5 in a 600 x 400 window, (597, 398) gives 4 + 8 = 12,
// the bottom right.
int WindowCore::sizeBorderAt(int x, int y) const {
  const Rect& b = attrs_.sizeBox;
  int edges = 0;
  if (x < b.left) edges |= 1;
  if (y < b.top) edges |= 2;
  if (x >= size_.cx - b.right) edges |= 4;
  if (y >= size_.cy - b.bottom) edges |= 8;
  return edges;
}

}  // namespace uikit
