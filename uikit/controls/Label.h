// Label, Text and RichEdit: a text, plain or in markup. Text and RichEdit read
// markup and wrap by default; a click on an {a} run sends "link" (wParam =
// the link's index, value = its {a value}). Each link is also a TextLink
// part in the Tab order, so the keyboard and readers follow it too. A
// RichEdit takes the focus itself: the arrows, Page Up/Down and Home/End
// scroll the container that scrolls it.
//
// Threads: GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "uikit/controls/TextLink.h"
#include "uikit/core/Control.h"

namespace uikit {

class Label : public Control {
 public:
  explicit Label(std::string typeName = "Label");
  ~Label() override;

  bool setAttribute(std::string_view name, std::string_view value) override;
  void setText(std::string text) override;
  void layout(const Rect& rc) override;
  void attach(WindowCore* window, Control* parent) override;
  void forEach(const std::function<void(Control&)>& fn) override;
  bool interactive() const override { return markup_ && hoverLink_ >= 0; }
  bool focusable() const override;
  bool onKey(const KeyEvent& ev) override;
  void onMouseMove(int x, int y) override;
  void onMouseLeave() override;
  void onMouseDown(int x, int y) override;
  void onMouseUp(int x, int y) override;
  // Index of the link at a window point, or -1.
  int linkAt(int x, int y) const;
  // The text's links as controls, in the order of the text.
  const std::vector<std::unique_ptr<TextLink>>& links() const { return links_; }
  // Sends "link" for link `index`, as a click on it does.
  void activateLink(int index);

 protected:
  TextStyle textStyle() const override;

 private:
  // Makes one part per link of the text (keeping those there were, so a new
  // language keeps the focus on its link) and places them.
  void updateLinks();
  void placeLinks();

  std::vector<std::unique_ptr<TextLink>> links_;
  int hoverLink_ = -1;
  int pressedLink_ = -1;
};

}  // namespace uikit
