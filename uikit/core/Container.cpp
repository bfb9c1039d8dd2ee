/*
 * Owns child controls and lays out, scrolls, paints and hit-tests them. layout decides which bars
 * are needed, stores the scroll ranges and view box, and hands a shifted box to layoutChildren;
 * subclasses vary the arrangement by overriding that and the needed-size methods. Painting and hit
 * testing rely on the state the last layout left behind. The scroll setters only move a position
 * and run layout again on the same rectangle.
 */
#include "uikit/core/Container.h"

#include "uikit/core/AttrParse.h"
#include "uikit/core/ScrollBar.h"
#include "uikit/core/WindowCore.h"

namespace uikit {

Container::Container(std::string typeName) : Control(std::move(typeName)) {}

Container::~Container() {
  // Children go first, while this object is still a Container.
  children_.clear();
  vbar_.reset();
  hbar_.reset();
}

Control* Container::add(std::unique_ptr<Control> child) {
  // The raw pointer is taken first because the move below empties child.
  Control* c = child.get();
  children_.push_back(std::move(child));
  c->attach(window_, this);
  needLayout();
  return c;
}

int Container::indexOf(const Control* c) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == c) return static_cast<int>(i);
  }
  return -1;
}

void Container::removeAll() {
  // This destroys the children, so pointers obtained from add or childAt dangle afterwards.
  children_.clear();
  needLayout();
}

bool Container::setAttribute(std::string_view rawName, std::string_view value) {
  const std::string n = attr::lower(rawName);
  if (n == "inset")
    inset_ = attr::parseRect(value);
  else if (n == "childpadding")
    childPadding_ = attr::parseInt(value);
  else if (n == "vscrollbar")
    enableVScrollBar(attr::parseBool(value));
  else if (n == "hscrollbar")
    enableHScrollBar(attr::parseBool(value));
  else if (n == "mousechild")
    return true;
  else
    return Control::setAttribute(rawName, value);
  return true;
}

void Container::enableVScrollBar(bool on) {
  vscroll_ = on;
  if (on && !vbar_) {
    vbar_ = std::make_unique<ScrollBar>(this);
    vbar_->attach(window_, this);
  }
  needLayout();
}

void Container::enableHScrollBar(bool on) {
  hscroll_ = on;
  if (on && !hbar_) {
    hbar_ = std::make_unique<ScrollBar>(this, true);
    hbar_->attach(window_, this);
  }
  needLayout();
}

void Container::attach(WindowCore* window, Control* parent) {
  Control::attach(window, parent);
  // Children added before this container had a window receive it here, as do the bars.
  for (auto& c : children_) c->attach(window, this);
  if (vbar_) vbar_->attach(window, this);
  if (hbar_) hbar_->attach(window, this);
}

void Container::layout(const Rect& rc) {
  Control::layout(rc);
  const Rect content = rc.deflated(inset_);
  const int barWidth = vbar_ ? vbar_->thickness() : 0;
  const int barHeight = hbar_ ? hbar_->thickness() : 0;
  // One bar takes room from the other direction, which may then need its
  // bar too: the second pass settles it.
  bool needV = false, needH = false;
  Rect view = content;
  // Example: a 100 by 100 content box, bars 10 thick, children needing 95 by 120. The first pass
  // finds only the vertical bar necessary; the second sees a width of 90, less than 95, and adds
  // the horizontal one.
  for (int pass = 0; pass < 2; ++pass) {
    view = content;
    if (needV) view.right -= barWidth;
    if (needH) view.bottom -= barHeight;
    // A bar is considered only if the content is larger than the bar itself, so the view keeps
    // some room.
    needV = vbar_ && content.width() > barWidth && neededHeight(view) > view.height();
    needH = hbar_ && content.height() > barHeight && neededWidth(view) > view.width();
  }
  view = content;
  if (needV) view.right -= barWidth;
  if (needH) view.bottom -= barHeight;
  // The range is the overflow in pixels, and so the largest scroll position: 300 needed in a view
  // of 200 gives 100.
  scrollRange_ = needV ? neededHeight(view) - view.height() : 0;
  hscrollRange_ = needH ? neededWidth(view) - view.width() : 0;
  if (vbar_) {
    vbar_->setVisible(needV);
    vbar_->layout(needV ? Rect{view.right, content.top, content.right, view.bottom} : Rect{});
  }
  if (hbar_) {
    hbar_->setVisible(needH);
    hbar_->layout(needH ? Rect{content.left, view.bottom, view.right, content.bottom} : Rect{});
  }
  // Content may have shrunk or the view grown since the last layout, so old positions are pulled
  // back into range.
  scrollPos_ = std::clamp(scrollPos_, 0, std::max(0, scrollRange_));
  hscrollPos_ = std::clamp(hscrollPos_, 0, std::max(0, hscrollRange_));
  content_ = view;
  // Scrolled sideways, the children are laid out in a box as wide as they
  // need, shifted left by the scroll position.
  Rect laid = view;
  // The box regains its full needed width: with a view of 200, a range of 100 and a position of
  // 40, it starts 40 left of the view and is 300 wide.
  if (hscrollRange_ > 0) {
    laid.left = view.left - hscrollPos_;
    laid.right = laid.left + view.width() + hscrollRange_;
  }
  layoutChildren(laid, scrollPos_);
  for (auto& c : children_) {
    if (c->isVisible() && c->isFloat()) placeFloat(*c);
  }
}

int Container::neededHeight(const Rect& content) const {
  // Equal to the box's own height, so the vertical range stays 0 unless a subclass overrides this.
  return content.height();
}

int Container::neededWidth(const Rect&) const {
  int widest = 0;
  for (auto& c : children_) {
    if (!c->isVisible() || c->isFloat()) continue;
    // A fixed width of 80, a minimum of 100 and side paddings of 5 each count as 110.
    widest = std::max(widest, std::max(c->fixedWidth(), c->minWidth()) + c->padding().left + c->padding().right);
  }
  return widest;
}

int Container::layoutChildren(const Rect& content, int scroll) {
  for (auto& c : children_) {
    if (!c->isVisible() || c->isFloat()) continue;
    const Rect& p = c->padding();
    // Both top and bottom move by the scroll offset, so scrolling shifts a child without changing
    // its height.
    Rect r{content.left + p.left, content.top + p.top - scroll, content.right - p.right,
           content.bottom - p.bottom - scroll};
    if (c->fixedWidth() > 0) r.right = r.left + c->fixedWidth();
    if (c->fixedHeight() > 0) r.bottom = r.top + c->fixedHeight();
    c->layout(r);
  }
  return content.height();
}

void Container::placeFloat(Control& child) {
  const Rect& p = child.floatPos();
  // Float positions count from the container's outer corner, so neither inset nor scrolling moves
  // them.
  child.layout(Rect{rect_.left + p.left, rect_.top + p.top, rect_.left + p.right, rect_.top + p.bottom});
}

void Container::setScrollPos(int pos) {
  // Clamping before the comparison means that a push beyond either end returns without a new
  // layout.
  pos = std::clamp(pos, 0, std::max(0, scrollRange_));
  if (pos == scrollPos_) return;
  scrollPos_ = pos;
  layout(rect_);
  invalidate();
  if (window_) window_->laidOut();
}

void Container::setHScrollPos(int pos) {
  pos = std::clamp(pos, 0, std::max(0, hscrollRange_));
  if (pos == hscrollPos_) return;
  hscrollPos_ = pos;
  layout(rect_);
  invalidate();
  if (window_) window_->laidOut();
}

bool Container::scrollLines(int lines) {
  if (scrollRange_ <= 0 || !vbar_) return false;
  setScrollPos(scrollPos_ + lines * vbar_->lineSize());
  return true;
}

bool Container::scrollToEnd(bool bottom) {
  if (scrollRange_ <= 0) return false;
  setScrollPos(bottom ? scrollRange_ : 0);
  return true;
}

bool Container::onWheel(int delta, bool horizontal) {
  if (!horizontal && scrollRange_ > 0 && vbar_) {
    // A positive delta scrolls towards the top, three lines per unit: with a line size of 20,
    // delta 1 subtracts 60.
    setScrollPos(scrollPos_ - delta * vbar_->lineSize() * 3);
    return true;
  }
  if (horizontal && hscrollRange_ > 0 && hbar_) {
    setHScrollPos(hscrollPos_ - delta * hbar_->lineSize() * 3);
    return true;
  }
  return Control::onWheel(delta, horizontal);
}

void Container::paintChildren(cairo_t* cr, const Rect& dirty) {
  cairo_save(cr);
  Rect clip = rect_;
  // While scrolling, the clip narrows to the view so that shifted children don't draw over the
  // inset or the bars.
  if (scrollRange_ > 0 || hscrollRange_ > 0) clip = content_;
  cairo_rectangle(cr, clip.left, clip.top, clip.width(), clip.height());
  cairo_clip(cr);
  const Rect inner = dirty.intersected(clip);
  for (auto& c : children_) {
    if (c->isVisible()) c->paint(cr, inner);
  }
  cairo_restore(cr);
  // The bars lie outside the view box, so they are painted after the clip is restored.
  if (vbar_ && vbar_->isVisible()) vbar_->paint(cr, dirty);
  if (hbar_ && hbar_->isVisible()) hbar_->paint(cr, dirty);
}

Control* Container::findAt(int x, int y) {
  if (!visible_ || !rect_.contains(x, y)) return nullptr;
  if (vbar_ && vbar_->isVisible() && vbar_->rect().contains(x, y)) return vbar_.get();
  if (hbar_ && hbar_->isVisible() && hbar_->rect().contains(x, y)) return hbar_.get();
  // Parts of children scrolled out of view must not take the mouse, although their rectangles may
  // still cover the point.
  const bool inContent = (scrollRange_ <= 0 && hscrollRange_ <= 0) || content_.contains(x, y);
  // Reverse of the paint order, so where children overlap the one drawn last is hit first.
  for (auto it = children_.rbegin(); inContent && it != children_.rend(); ++it) {
    if (Control* hit = (*it)->findAt(x, y)) return hit;
  }
  return mouse_ ? this : nullptr;
}

Control* Container::findByName(std::string_view name) {
  // The search is depth-first and stops at the first match, so with duplicate names the earliest
  // in tree order wins.
  if (name_ == name) return this;
  for (auto& c : children_) {
    if (Control* hit = c->findByName(name)) return hit;
  }
  return nullptr;
}

void Container::forEach(const std::function<void(Control&)>& fn) {
  // Parents are visited before their children. fn must not add or remove children of a container
  // being walked, since that invalidates the loop.
  fn(*this);
  for (auto& c : children_) c->forEach(fn);
}

}  // namespace uikit
