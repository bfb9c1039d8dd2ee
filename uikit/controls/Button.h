// A push button with four-state images; "click" on press and release inside,
// on Space/Enter while focused, and from the test driver.
// Threads: GUI thread only.
#pragma once

#include "uikit/controls/Label.h"
#include "uikit/core/StateImages.h"

namespace uikit {

class Button : public Label {
 public:
  explicit Button(std::string typeName = "Button");

  bool setAttribute(std::string_view name, std::string_view value) override;
  bool focusable() const override { return keyboard_ && isEnabledInTree() && isShowing(); }
  bool interactive() const override { return true; }
  void onMouseEnter() override;
  void onMouseLeave() override;
  void onMouseDown(int x, int y) override;
  void onMouseUp(int x, int y) override;
  bool onKey(const KeyEvent& ev) override;
  // A button drawn as text alone (no images: a link) is marked around its
  // words; any other around its edge.
  Rect focusRect() const override;

  // What a user's click does (also used by the keyboard and the test driver).
  virtual void activate();
  StateImages::State visualState() const;
  bool isHot() const { return hot_; }
  bool isPushed() const { return pushed_; }
  // The image string painted now (tests check the four-state choice).
  virtual std::string currentImage() const;

 protected:
  void paintStatusImage(cairo_t* cr) override;
  TextStyle textStyle() const override;

  StateImages images_;
  std::string foreImage_;
  Color hotTextColor_ = 0;
  Color pushedTextColor_ = 0;
  Color hotBkColor_ = 0;
  Color pushedBkColor_ = 0;
  bool hot_ = false;
  bool pushed_ = false;
};

}  // namespace uikit
