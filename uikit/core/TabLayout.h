// Pages on top of each other; only the selected one is visible. The
// animation direction attribute is accepted; switching is immediate.
// Threads: GUI thread only.
#pragma once

#include "uikit/core/Container.h"

namespace uikit {

class TabLayout : public Container {
 public:
  TabLayout() : Container("TabLayout") {}

  int selectedIndex() const { return selected_; }
  // False for an index out of range (the selection stays).
  bool selectItem(int index);

  bool setAttribute(std::string_view name, std::string_view value) override;
  void childrenBuilt() override;
  Control* add(std::unique_ptr<Control> child) override;

 private:
  int selected_ = 0;
};

}  // namespace uikit
