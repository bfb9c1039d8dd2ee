/*
 * Follows one link of a text from the keyboard by passing its index to the owning label.
 */
#include "uikit/controls/TextLink.h"

#include "uikit/controls/Label.h"

namespace uikit {

TextLink::TextLink(Label& owner, int index) : Control("Link"), owner_(owner), index_(index) {}

bool TextLink::focusable() const {
  return owner_.wantsKeyboard() && owner_.isEnabledInTree() && isShowing();
}

bool TextLink::onKey(const KeyEvent& ev) {
  if (ev.key != Key::Enter && ev.key != Key::Space) return false;
  if (owner_.isEnabledInTree()) owner_.activateLink(index_);
  // Consumed even when the owner is disabled.
  return true;
}

}  // namespace uikit
