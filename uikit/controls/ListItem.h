// One item of a Combo: a text with a height; may be hidden.
// Threads: GUI thread only.
#pragma once

#include "uikit/core/Control.h"

namespace uikit {

class ListItem : public Control {
 public:
  ListItem() : Control("ListItem") { height_ = 0; }

  bool isSelectedAtBuild() const { return selectedAtBuild_; }
  bool setAttribute(std::string_view name, std::string_view value) override;
  void setText(std::string text) override;

 private:
  bool selectedAtBuild_ = false;
};

}  // namespace uikit
