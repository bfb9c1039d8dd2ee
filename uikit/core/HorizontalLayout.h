// Children in a row: fixed widths as given, the rest shared equally.
// Threads: GUI thread only.
#pragma once

#include "uikit/core/Container.h"

namespace uikit {

class HorizontalLayout : public Container {
 public:
  HorizontalLayout() : Container("HorizontalLayout") {}

 protected:
  int layoutChildren(const Rect& content, int scroll) override;
  int neededWidth(const Rect& content) const override;
};

}  // namespace uikit
