// Children in a column: fixed heights as given, the rest shared equally.
// Threads: GUI thread only.
#pragma once

#include "uikit/core/Container.h"

namespace uikit {

class VerticalLayout : public Container {
 public:
  VerticalLayout() : Container("VerticalLayout") {}

 protected:
  int layoutChildren(const Rect& content, int scroll) override;
  int neededHeight(const Rect& content) const override;
};

}  // namespace uikit
