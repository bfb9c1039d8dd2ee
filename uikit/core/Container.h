// A control with children. The plain container gives every child its whole
// content rectangle; VerticalLayout, HorizontalLayout and TabLayout arrange
// them differently (LAYOUT.md "Layout model"). With vscrollbar="true" it
// scrolls its children when they need more height than it has, with
// hscrollbar="true" when they need more width.
//
// Threads: GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "uikit/core/Control.h"

namespace uikit {

class ScrollBar;

class Container : public Control {
 public:
  explicit Container(std::string typeName = "Container");
  ~Container() override;

  // Takes ownership; returns the child.
  virtual Control* add(std::unique_ptr<Control> child);
  std::size_t count() const { return children_.size(); }
  Control* childAt(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  int indexOf(const Control* c) const;
  void removeAll();

  const Rect& inset() const { return inset_; }
  int childPadding() const { return childPadding_; }

  bool setAttribute(std::string_view name, std::string_view value) override;
  void layout(const Rect& rc) override;
  Control* findAt(int x, int y) override;
  Control* findByName(std::string_view name) override;
  void forEach(const std::function<void(Control&)>& fn) override;
  void attach(WindowCore* window, Control* parent) override;
  bool onWheel(int delta, bool horizontal) override;

  // Vertical scrolling (only with vscrollbar="true").
  bool hasVScrollBar() const { return vscroll_; }
  ScrollBar* verticalScrollBar() const { return vbar_.get(); }
  void enableVScrollBar(bool on);
  int scrollPos() const { return scrollPos_; }
  int scrollRange() const { return scrollRange_; }
  void setScrollPos(int pos);
  // Horizontal scrolling (only with hscrollbar="true").
  bool hasHScrollBar() const { return hscroll_; }
  ScrollBar* horizontalScrollBar() const { return hbar_.get(); }
  void enableHScrollBar(bool on);
  int hscrollPos() const { return hscrollPos_; }
  int hscrollRange() const { return hscrollRange_; }
  void setHScrollPos(int pos);
  // The part of the content rectangle the children show in (without bars).
  const Rect& viewRect() const { return content_; }
  Rect childClip() const override { return scrollRange_ > 0 || hscrollRange_ > 0 ? content_ : rect_; }
  // Scrolls by lines (a line = the scroll bar's line size; negative: up)
  // or to an end; false when there is nothing to scroll.
  bool scrollLines(int lines);
  bool scrollToEnd(bool bottom);

  // Called by the layout reader once the children are in place.
  virtual void childrenBuilt() {}

 protected:
  // Places the children inside `content`, shifted up by `scroll`; returns the
  // height the children need (for scrolling).
  virtual int layoutChildren(const Rect& content, int scroll);
  // Height the children need inside a content box of that width.
  virtual int neededHeight(const Rect& content) const;
  // Width the children need: the widest fixed child (rows sum theirs).
  virtual int neededWidth(const Rect& content) const;
  void placeFloat(Control& child);
  void paintChildren(cairo_t* cr, const Rect& dirty) override;

  std::vector<std::unique_ptr<Control>> children_;
  Rect inset_;
  int childPadding_ = 0;
  bool vscroll_ = false;
  std::unique_ptr<ScrollBar> vbar_;
  int scrollPos_ = 0;
  int scrollRange_ = 0;
  bool hscroll_ = false;
  std::unique_ptr<ScrollBar> hbar_;
  int hscrollPos_ = 0;
  int hscrollRange_ = 0;
  Rect content_;
};

}  // namespace uikit
