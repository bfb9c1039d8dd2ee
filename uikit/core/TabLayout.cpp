/*
 * Shows the page whose index equals selected_ and hides the others, as children are added, once
 * they are built, and on selection.
 */
#include "uikit/core/TabLayout.h"

#include "uikit/core/AttrParse.h"
#include "uikit/core/WindowCore.h"

namespace uikit {

bool TabLayout::setAttribute(std::string_view rawName, std::string_view value) {
  const std::string n = attr::lower(rawName);
  if (n == "selectedid")
    selected_ = attr::parseInt(value);
  else if (n == "animation_direction" || n == "animationdirection")
    return true;
  else
    return Container::setAttribute(rawName, value);
  return true;
}

Control* TabLayout::add(std::unique_ptr<Control> child) {
  Control* c = Container::add(std::move(child));
  // The new child is taken to be the last, so its index is the count less one.
  c->setVisible(static_cast<int>(children_.size()) - 1 == selected_);
  return c;
}

// Applies selected_ again, because setAttribute can change it after pages were added and does not
// touch their visibility.
void TabLayout::childrenBuilt() {
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->setVisible(static_cast<int>(i) == selected_);
}

bool TabLayout::selectItem(int index) {
  if (index < 0 || index >= static_cast<int>(children_.size())) return false;
  selected_ = index;
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->setVisible(static_cast<int>(i) == index);
  needLayout();
  invalidate();
  return true;
}

}  // namespace uikit
