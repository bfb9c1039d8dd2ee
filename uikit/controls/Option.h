// Option and CheckBox: a button that keeps a selected state. Options of one
// group keep exactly one selected; without a group a click toggles. A click
// sends "click", then "selectchanged" from the option that changed (in a
// group only the newly selected one reports).
// Threads: GUI thread only.
#pragma once

#include "uikit/controls/Button.h"

namespace uikit {

class Option : public Button {
 public:
  explicit Option(std::string typeName = "Option");

  bool isSelected() const { return selected_; }
  // Changes the selection; `notifyChange` sends "selectchanged" on a change.
  void setSelected(bool selected, bool notifyChange = true);
  const std::string& group() const { return group_; }

  bool setAttribute(std::string_view name, std::string_view value) override;
  void activate() override;
  std::string currentImage() const override;

 protected:
  void paintStatusImage(cairo_t* cr) override;
  TextStyle textStyle() const override;

 private:
  std::string group_;
  bool selected_ = false;
  Color selectedTextColor_ = 0;
  Color selectedBkColor_ = 0;
};

}  // namespace uikit
