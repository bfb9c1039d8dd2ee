#include "uikit/core/ScrollBar.h"

#include "uikit/core/AttrParse.h"
#include "uikit/core/Container.h"
#include "uikit/core/WindowCore.h"

namespace uikit {

ScrollBar::ScrollBar(Container* owner) : Control("VScrollBar"), owner_(owner) { width_ = 9; }

bool ScrollBar::setAttribute(std::string_view rawName, std::string_view value) {
  const std::string n = attr::lower(rawName);
  if (n.ends_with("image") && n != "bkimage") images_[n] = value;
  else if (n == "linesize") lineSize_ = std::max(1, attr::parseInt(value, 8));
  else if (n == "showbutton1") showButton1_ = attr::parseBool(value);
  else if (n == "showbutton2") showButton2_ = attr::parseBool(value);
  else if (n == "hor" || n == "range" || n == "value") return true;
  else return Control::setAttribute(rawName, value);
  return true;
}

Rect ScrollBar::button1Rect() const {
  if (!showButton1_) return Rect{rect_.left, rect_.top, rect_.right, rect_.top};
  return Rect{rect_.left, rect_.top, rect_.right, rect_.top + std::min(rect_.width(), rect_.height() / 2)};
}

Rect ScrollBar::button2Rect() const {
  if (!showButton2_) return Rect{rect_.left, rect_.bottom, rect_.right, rect_.bottom};
  return Rect{rect_.left, rect_.bottom - std::min(rect_.width(), rect_.height() / 2), rect_.right, rect_.bottom};
}

Rect ScrollBar::trackRect() const { return Rect{rect_.left, button1Rect().bottom, rect_.right, button2Rect().top}; }

Rect ScrollBar::thumbRect() const {
  const Rect track = trackRect();
  const int range = owner_->scrollRange();
  if (range <= 0 || track.height() <= 0) return track;
  const int view = owner_->rect().height();
  int thumb = std::max(track.height() * view / (view + range), std::min(track.height(), rect_.width() * 2));
  const int top = track.top + (track.height() - thumb) * owner_->scrollPos() / range;
  return Rect{track.left, top, track.right, top + thumb};
}

ScrollBar::Part ScrollBar::partAt(int x, int y) const {
  if (button1Rect().contains(x, y)) return kButton1;
  if (button2Rect().contains(x, y)) return kButton2;
  if (thumbRect().contains(x, y)) return kThumb;
  if (trackRect().contains(x, y)) return kRail;
  return kNone;
}

void ScrollBar::onMouseDown(int x, int y) {
  pushedPart_ = partAt(x, y);
  switch (pushedPart_) {
    case kButton1: owner_->setScrollPos(owner_->scrollPos() - lineSize_); break;
    case kButton2: owner_->setScrollPos(owner_->scrollPos() + lineSize_); break;
    case kThumb:
      dragging_ = true;
      dragStartY_ = y;
      dragStartPos_ = owner_->scrollPos();
      break;
    case kRail: {
      const int page = std::max(lineSize_, owner_->rect().height() - lineSize_);
      owner_->setScrollPos(owner_->scrollPos() + (y < thumbRect().top ? -page : page));
      break;
    }
    default: break;
  }
  invalidate();
}

void ScrollBar::onMouseMove(int x, int y) {
  if (dragging_) {
    const int free = trackRect().height() - thumbRect().height();
    if (free > 0) owner_->setScrollPos(dragStartPos_ + (y - dragStartY_) * owner_->scrollRange() / free);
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

bool ScrollBar::onWheel(int delta) { return owner_->onWheel(delta); }

void ScrollBar::drawPart(cairo_t* cr, const std::string& part, const Rect& rc, int state) {
  static const char* kStates[] = {"normal", "hot", "pushed", "disabled"};
  auto it = images_.find(part + kStates[state] + "image");
  if (it == images_.end() || it->second.empty()) it = images_.find(part + "normalimage");
  if (it != images_.end() && window_) window_->images().draw(cr, it->second, rc);
}

void ScrollBar::paintStatusImage(cairo_t* cr) {
  const bool enabled = isEnabledInTree();
  auto state = [&](Part p) { return !enabled ? 3 : pushedPart_ == p ? 2 : hotPart_ == p ? 1 : 0; };
  drawPart(cr, "bk", rect_, enabled ? 0 : 3);
  if (showButton1_) drawPart(cr, "button1", button1Rect(), state(kButton1));
  if (showButton2_) drawPart(cr, "button2", button2Rect(), state(kButton2));
  const Rect thumb = thumbRect();
  drawPart(cr, "thumb", thumb, state(kThumb));
  // The rail is the grip mark drawn in the middle of the thumb.
  const int grip = std::min(thumb.height(), rect_.width());
  const Rect rail{thumb.left, thumb.top + (thumb.height() - grip) / 2, thumb.right,
                  thumb.top + (thumb.height() - grip) / 2 + grip};
  drawPart(cr, "rail", rail, state(kThumb));
}

}  // namespace uikit
