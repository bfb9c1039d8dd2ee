/*
 * Turns mouse input into the owner's scroll position and paints the bar from it. Apart from where
 * a drag began, no position is stored here: pos, range and view ask the owner each time, and the
 * part rectangles are worked out afresh from rect_, so painting and hit testing agree. start,
 * length and along hide the axis, so one set of formulas serves both directions. A press records
 * the part and may begin a drag; the release ends both.
 */
#include "uikit/core/ScrollBar.h"

#include "uikit/core/AttrParse.h"
#include "uikit/core/Container.h"
#include "uikit/core/WindowCore.h"

namespace uikit {

ScrollBar::ScrollBar(Container* owner, bool horizontal)
    : Control(horizontal ? "HScrollBar" : "VScrollBar"), owner_(owner), horizontal_(horizontal) {
  if (horizontal_)
    height_ = 9;
  else
    width_ = 9;
}

int ScrollBar::thickness() const {
  const int t = horizontal_ ? height_ : width_;
  return t > 0 ? t : 9;
}

bool ScrollBar::setAttribute(std::string_view rawName, std::string_view value) {
  const std::string n = attr::lower(rawName);
  // Stored under the lower-case name that drawPart later builds, such as "thumbhotimage". Plain
  // "bkimage" is left to Control.
  if (n.ends_with("image") && n != "bkimage")
    images_[n] = value;
  else if (n == "linesize")
    lineSize_ = std::max(1, attr::parseInt(value, 8));
  else if (n == "showbutton1")
    showButton1_ = attr::parseBool(value);
  else if (n == "showbutton2")
    showButton2_ = attr::parseBool(value);
  else if (n == "hor" || n == "range" || n == "value")
    return true;  // the owner decides these
  else
    return Control::setAttribute(rawName, value);
  return true;
}

int ScrollBar::pos() const {
  return horizontal_ ? owner_->hscrollPos() : owner_->scrollPos();
}
int ScrollBar::range() const {
  return horizontal_ ? owner_->hscrollRange() : owner_->scrollRange();
}
int ScrollBar::view() const {
  return horizontal_ ? owner_->viewRect().width() : owner_->viewRect().height();
}

void ScrollBar::setPos(int pos) {
  if (horizontal_)
    owner_->setHScrollPos(pos);
  else
    owner_->setScrollPos(pos);
}

Rect ScrollBar::along(int from, int to) const {
  if (horizontal_) return Rect{from, rect_.top, to, rect_.bottom};
  return Rect{rect_.left, from, rect_.right, to};
}

// A square at the start of the bar, capped at half its length so the two buttons cannot overlap: 9
// across and 12 long gives 6 each. A hidden button has zero length, which leaves its space to the
// track.
Rect ScrollBar::button1Rect() const {
  const int a = start(rect_);
  if (!showButton1_) return along(a, a);
  const int across = horizontal_ ? rect_.height() : rect_.width();
  return along(a, a + std::min(across, length(rect_) / 2));
}

Rect ScrollBar::button2Rect() const {
  const int b = start(rect_) + length(rect_);
  if (!showButton2_) return along(b, b);
  const int across = horizontal_ ? rect_.height() : rect_.width();
  return along(b - std::min(across, length(rect_) / 2), b);
}

Rect ScrollBar::trackRect() const {
  const Rect b1 = button1Rect(), b2 = button2Rect();
  return along(start(b1) + length(b1), start(b2));
}

Rect ScrollBar::thumbRect() const {
  const Rect track = trackRect();
  const int r = range();
  const int trackLength = length(track);
  if (r <= 0 || trackLength <= 0) return track;
  const int v = view();
  const int across = horizontal_ ? rect_.height() : rect_.width();
  // The thumb takes the view's share of the content, but at least twice the bar's thickness where
  // the track allows it. With a track of 100, view 50, range 150 and thickness 9 it is 100 * 50 /
  // 200 = 25 long; at position 75 it starts 75 * 75 / 150 = 37 into the track.
  const int thumb = std::max(trackLength * v / (v + r), std::min(trackLength, across * 2));
  const int from = start(track) + (trackLength - thumb) * pos() / r;
  return along(from, from + thumb);
}

ScrollBar::Part ScrollBar::partAt(int x, int y) const {
  if (button1Rect().contains(x, y)) return kButton1;
  if (button2Rect().contains(x, y)) return kButton2;
  // The thumb lies within the track, so it must be tested first; kRail is what remains.
  if (thumbRect().contains(x, y)) return kThumb;
  if (trackRect().contains(x, y)) return kRail;
  return kNone;
}

void ScrollBar::onMouseDown(int x, int y) {
  pushedPart_ = partAt(x, y);
  const int at = horizontal_ ? x : y;
  switch (pushedPart_) {
    case kButton1:
      setPos(pos() - lineSize_);
      break;
    case kButton2:
      setPos(pos() + lineSize_);
      break;
    case kThumb:
      dragging_ = true;
      dragStart_ = at;
      dragStartPos_ = pos();
      break;
    case kRail: {
      const int page = std::max(lineSize_, view() - lineSize_);
      setPos(pos() + (at < start(thumbRect()) ? -page : page));
      break;
    }
    default:
      break;
  }
  invalidate();
}

void ScrollBar::onMouseMove(int x, int y) {
  if (dragging_) {
    // The inverse of thumbRect: the pixels left for the thumb to travel stand for the whole range,
    // so with 75 free and range 150 a move of 10 adds 20. Measuring from the press point keeps
    // rounding from adding up over many moves.
    const int free = length(trackRect()) - length(thumbRect());
    if (free > 0) setPos(dragStartPos_ + ((horizontal_ ? x : y) - dragStart_) * range() / free);
    return;
  }
  Part p = partAt(x, y);
  if (p != hotPart_) {
    hotPart_ = p;
    invalidate();
  }
}

void ScrollBar::onMouseUp(int, int) {
  dragging_ = false;
  pushedPart_ = kNone;
  invalidate();
}

void ScrollBar::onMouseLeave() {
  hotPart_ = kNone;
  invalidate();
}

// The wheel over a bar scrolls along the bar.
bool ScrollBar::onWheel(int delta, bool) {
  return owner_->onWheel(delta, horizontal_);
}

void ScrollBar::drawPart(cairo_t* cr, const std::string& part, const Rect& rc, int state) {
  static const char* kStates[] = {"normal", "hot", "pushed", "disabled"};
  auto it = images_.find(part + kStates[state] + "image");
  if (it == images_.end() || it->second.empty()) it = images_.find(part + "normalimage");
  if (it != images_.end() && window_) window_->images().draw(cr, it->second, rc);
}

void ScrollBar::paintStatusImage(cairo_t* cr) {
  const bool enabled = isEnabledInTree();
  // Disabled outranks pushed, and pushed outranks hot.
  auto state = [&](Part p) { return !enabled ? 3 : pushedPart_ == p ? 2 : hotPart_ == p ? 1 : 0; };
  drawPart(cr, "bk", rect_, enabled ? 0 : 3);
  if (showButton1_) drawPart(cr, "button1", button1Rect(), state(kButton1));
  if (showButton2_) drawPart(cr, "button2", button2Rect(), state(kButton2));
  const Rect thumb = thumbRect();
  drawPart(cr, "thumb", thumb, state(kThumb));
  // The rail is the grip mark drawn in the middle of the thumb.
  const int across = horizontal_ ? rect_.height() : rect_.width();
  const int grip = std::min(length(thumb), across);
  const int from = start(thumb) + (length(thumb) - grip) / 2;
  const Rect rail =
      horizontal_ ? Rect{from, thumb.top, from + grip, thumb.bottom} : Rect{thumb.left, from, thumb.right, from + grip};
  // Takes the thumb's state because it is drawn on the thumb; the kRail part is the bare track,
  // which has no image here.
  drawPart(cr, "rail", rail, state(kThumb));
}

}  // namespace uikit
