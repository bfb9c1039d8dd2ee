// One {a} run of a text as a control of its own, so that the keyboard and
// screen readers reach it: it takes the focus in the Tab order (after its
// text), Space and Enter follow it, and readers see a link named by its
// words. The text that holds it paints it and takes the mouse; the part only
// knows where its words are (the box around them, as laid out now) and asks
// its text to send the "link" notification.
//
// Threads: GUI thread only.
#pragma once

#include "uikit/core/Control.h"

namespace uikit {

class Label;

class TextLink : public Control {
 public:
  TextLink(Label& owner, int index);

  int index() const { return index_; }
  Label& owner() const { return owner_; }
  // Where its words are, in window pixels (empty before layout).
  void place(const Rect& rc) { rect_ = rc; }

  bool focusable() const override;
  bool onKey(const KeyEvent& ev) override;
  Control* findAt(int, int) override { return nullptr; }
  double focusRadius() const override { return 2; }

 private:
  Label& owner_;
  int index_;
};

}  // namespace uikit
