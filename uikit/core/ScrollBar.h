// The scroll bar of a scrolling container, vertical or horizontal: buttons,
// rail, thumb, each with four-state images (normally set through Default
// "VScrollBar" / "HScrollBar"). Dragging the thumb, the buttons, clicks on
// the rail and the mouse wheel move the owner's scroll position on the bar's
// axis.
//
// Threads: GUI thread only.
#pragma once

#include <map>
#include <string>

#include "uikit/core/Control.h"

namespace uikit {

class Container;

class ScrollBar : public Control {
 public:
  ScrollBar(Container* owner, bool horizontal = false);

  bool isHorizontal() const { return horizontal_; }
  // Thickness across the axis (a vertical bar's width, a horizontal one's height).
  int thickness() const;
  int lineSize() const { return lineSize_; }
  bool isDragging() const { return dragging_; }
  // Thumb rectangle as laid out now (for tests and painting).
  Rect thumbRect() const;

  bool setAttribute(std::string_view name, std::string_view value) override;
  bool interactive() const override { return true; }
  void onMouseDown(int x, int y) override;
  void onMouseMove(int x, int y) override;
  void onMouseUp(int x, int y) override;
  void onMouseLeave() override;
  bool onWheel(int delta, bool horizontal) override;

 protected:
  void paintStatusImage(cairo_t* cr) override;

 private:
  enum Part { kNone, kButton1, kButton2, kThumb, kRail };
  Part partAt(int x, int y) const;
  Rect button1Rect() const;
  Rect button2Rect() const;
  Rect trackRect() const;
  // The owner's position, range and view length on this bar's axis.
  int pos() const;
  int range() const;
  int view() const;
  void setPos(int pos);
  // Along the axis: start and length of a rectangle.
  int start(const Rect& r) const { return horizontal_ ? r.left : r.top; }
  int length(const Rect& r) const { return horizontal_ ? r.width() : r.height(); }
  // A rectangle spanning the bar across and [from, to) along the axis.
  Rect along(int from, int to) const;
  void drawPart(cairo_t* cr, const std::string& part, const Rect& rc, int state);

  Container* owner_;
  bool horizontal_;
  std::map<std::string, std::string> images_;  // "thumbnormalimage" -> image string
  int lineSize_ = 8;
  bool showButton1_ = true;
  bool showButton2_ = true;
  bool dragging_ = false;
  int dragStart_ = 0;
  int dragStartPos_ = 0;
  Part hotPart_ = kNone;
  Part pushedPart_ = kNone;
};

}  // namespace uikit
