/*
 * Stores the "selected" attribute as a flag for others to read, and has the parent, if any,
 * repaint after a text change.
 */
#include "uikit/controls/ListItem.h"

#include "uikit/core/AttrParse.h"

namespace uikit {

bool ListItem::setAttribute(std::string_view rawName, std::string_view value) {
  if (attr::equalsNoCase(rawName, "selected")) {
    selectedAtBuild_ = attr::parseBool(value);
    return true;
  }
  return Control::setAttribute(rawName, value);
}

void ListItem::setText(std::string text) {
  Control::setText(std::move(text));
  if (parent_) parent_->invalidate();
}

}  // namespace uikit
