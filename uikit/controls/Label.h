// Label, Text and RichEdit: a text, plain or in markup. Text and RichEdit read
// markup and wrap by default; a click on an {a} run sends "link" (wParam =
// the link's index, value = its {a value}).
//
// Threads: GUI thread only.
#pragma once

#include "uikit/core/Control.h"

namespace uikit {

class Label : public Control {
 public:
  explicit Label(std::string typeName = "Label");

  bool setAttribute(std::string_view name, std::string_view value) override;
  bool interactive() const override { return markup_ && hoverLink_ >= 0; }
  void onMouseMove(int x, int y) override;
  void onMouseLeave() override;
  void onMouseDown(int x, int y) override;
  void onMouseUp(int x, int y) override;
  // Index of the link at a window point, or -1.
  int linkAt(int x, int y) const;

 protected:
  TextStyle textStyle() const override;

 private:
  int hoverLink_ = -1;
  int pressedLink_ = -1;
};

}  // namespace uikit
