/*
 * Presents controls to assistive software and carries out the actions it asks for. describe
 * derives role, name, state and actions from a control's dynamic type, while children and
 * indexInParent expose the tree, combo items included. perform calls describe again and runs only
 * an action offered at that moment.
 */
#include "uikit/core/Accessibility.h"

#include "uikit/controls/Button.h"
#include "uikit/controls/Combo.h"
#include "uikit/controls/Edit.h"
#include "uikit/controls/Label.h"
#include "uikit/controls/ListItem.h"
#include "uikit/controls/Option.h"
#include "uikit/controls/Progress.h"
#include "uikit/core/Container.h"
#include "uikit/core/Markup.h"
#include "uikit/core/WindowCore.h"

namespace uikit {
namespace {

// Layouts pad texts with spaces (" English") to place them; a reader would
// only say them as pauses.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  // Blank text comes back empty, which lets nameOr turn to the tooltip.
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// The words the user sees: markup ({f 1}I agree{/f}) read as plain text.
std::string shownText(const Control& c) {
  return trimmed(c.isMarkup() ? Markup::parse(c.text()).text : c.text());
}

std::string nameOr(std::string text, const Control& c) {
  return text.empty() ? trimmed(c.tooltip()) : text;
}

}  // namespace

AccessDescription Accessibility::describe(const Control& c) {
  AccessDescription d;
  AccessState& s = d.state;
  s.visible = c.isVisibleInTree();
  s.enabled = c.isEnabledInTree();
  s.focusable = c.focusable();
  s.focused = c.hasFocus();
  // Option has to be tested before Button, its base class; otherwise check boxes and radio buttons
  // would be described as push buttons. Types that match no branch end up as labels.
  if (auto* option = dynamic_cast<const Option*>(&c)) {
    // Without a group an option toggles on and off: a check box to the user.
    d.role = option->group().empty() ? AccessRole::CheckBox : AccessRole::RadioButton;
    d.name = nameOr(shownText(c), c);
    s.checkable = true;
    s.checked = option->isSelected();
    d.actions = {AccessAction::Toggle};
  } else if (dynamic_cast<const Button*>(&c)) {
    d.role = AccessRole::PushButton;
    d.name = nameOr(shownText(c), c);
    d.actions = {AccessAction::Press};
  } else if (auto* combo = dynamic_cast<const Combo*>(&c)) {
    d.role = AccessRole::ComboBox;
    // A combo is named after its selected item's text, or its tooltip when that is blank.
    d.name = nameOr(trimmed(combo->selectedText()), c);
  } else if (auto* item = dynamic_cast<const ListItem*>(&c)) {
    d.role = AccessRole::ListItem;
    d.name = nameOr(trimmed(item->text()), c);
    s.selectable = true;
    if (auto* owner = dynamic_cast<const Combo*>(c.parent()))
      s.selected = owner->itemAt(owner->selectedIndex()) == item;
    d.actions = {AccessAction::Select};
  } else if (auto* edit = dynamic_cast<const Edit*>(&c)) {
    // The content is the edit's text (read through textContent); its name is
    // what the field is for.
    d.role = edit->isPassword() ? AccessRole::PasswordEntry : AccessRole::Entry;
    d.name = trimmed(c.tooltip());
    s.editable = !edit->isReadOnly();
  } else if (dynamic_cast<const Progress*>(&c)) {
    d.role = AccessRole::ProgressBar;
    d.name = trimmed(c.tooltip());
  } else if (dynamic_cast<const Container*>(&c)) {
    d.role = AccessRole::Panel;
    d.name = trimmed(c.tooltip());
  } else {
    d.role = AccessRole::Label;
    d.name = nameOr(shownText(c), c);
  }
  return d;
}

// Returns plain pointers that the container or combo still owns. Other types of control give an
// empty list.
std::vector<Control*> Accessibility::children(const Control& c) {
  std::vector<Control*> out;
  if (auto* container = dynamic_cast<const Container*>(&c)) {
    for (std::size_t i = 0; i < container->count(); ++i) out.push_back(container->childAt(i));
  } else if (auto* combo = dynamic_cast<const Combo*>(&c)) {
    for (int i = 0; i < combo->itemCount(); ++i) out.push_back(combo->itemAt(i));
  }
  return out;
}

// Uses the same numbering as children, hidden combo items included, so perform can pass the result
// to selectItem. Returns -1 for a control without a parent or one its parent does not list.
int Accessibility::indexInParent(const Control& c) {
  if (!c.parent()) return -1;
  if (auto* container = dynamic_cast<const Container*>(c.parent())) return container->indexOf(&c);
  if (auto* combo = dynamic_cast<const Combo*>(c.parent())) {
    for (int i = 0; i < combo->itemCount(); ++i) {
      if (combo->itemAt(i) == &c) return i;
    }
  }
  return -1;
}

std::string Accessibility::textContent(const Control& c) {
  // displayText keeps a password hidden: the reader gets dots, and learns only the number of
  // characters.
  if (auto* edit = dynamic_cast<const Edit*>(&c)) return edit->displayText();
  return shownText(c);
}

bool Accessibility::perform(Control& c, AccessAction action) {
  if (!c.isVisibleInTree() || !c.isEnabledInTree()) return false;
  const AccessDescription d = describe(c);
  bool offered = false;
  for (AccessAction a : d.actions) offered = offered || a == action;
  // The cast to Button below depends on this check: Press and Toggle are offered only for Button
  // and the Option derived from it.
  if (!offered) return false;
  if (action == AccessAction::Select) {
    // An item cannot select itself, so the request goes to the combo that holds it, which must be
    // enabled too.
    auto* combo = dynamic_cast<Combo*>(c.parent());
    if (!combo || !combo->isEnabledInTree()) return false;
    return combo->selectItem(indexInParent(c));
  }
  // Press and toggle are what a click does, focus included.
  auto& button = static_cast<Button&>(c);
  // Focus moves before listeners hear of the click. A button that cannot take focus is still
  // activated.
  if (button.window() && button.focusable()) button.window()->setFocus(&button);
  button.activate();
  return true;
}

const char* Accessibility::actionName(AccessAction action) {
  switch (action) {
    case AccessAction::Press:
      return "press";
    case AccessAction::Toggle:
      return "toggle";
    case AccessAction::Select:
      return "select";
  }
  // Reached only for a value outside the enumerators; callers get an empty string, not null.
  return "";
}

}  // namespace uikit
