#include "uikit/core/Accessibility.h"

#include "uikit/controls/Button.h"
#include "uikit/controls/Combo.h"
#include "uikit/controls/Edit.h"
#include "uikit/controls/Label.h"
#include "uikit/controls/ListItem.h"
#include "uikit/controls/Option.h"
#include "uikit/controls/Progress.h"
#include "uikit/controls/TextLink.h"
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

std::string nameOr(const std::string& text, const Control& c) {
  return text.empty() ? trimmed(c.tooltip()) : text;
}

// A label's text as the name of what it labels: "Installation Path:" names
// the field "Installation Path".
std::string asLabel(std::string text) {
  for (const std::string_view colon : {":", "\uFF1A"}) {
    while (text.size() >= colon.size() && text.compare(text.size() - colon.size(), colon.size(), colon) == 0)
      text = trimmed(text.substr(0, text.size() - colon.size()));
  }
  return text;
}

const Control* labelOf(const Control& c) {
  if (c.labelledBy().empty() || !c.window()) return nullptr;
  return c.window()->findByName(c.labelledBy());
}

// The name the code or the layout gave, else the label's, else `fallback`.
std::string givenName(const Control& c, std::string fallback) {
  if (!c.accessibleName().empty()) return c.accessibleName();
  if (const Control* label = labelOf(c)) {
    std::string text = asLabel(shownText(*label));
    if (!text.empty()) return text;
  }
  return fallback;
}

const Combo* comboOf(const Control& c) {
  return dynamic_cast<const Combo*>(c.parent());
}

int itemIndex(const Combo& combo, const Control& item) {
  for (int i = 0; i < combo.itemCount(); ++i) {
    if (combo.itemAt(i) == &item) return i;
  }
  return -1;
}

// An item shows only in the open list, where the list draws it.
Rect itemShownRect(const Combo& combo, const Control& item) {
  if (!combo.isOpen() || !item.isVisible() || !combo.isVisibleInTree()) return {};
  return combo.itemRect(itemIndex(combo, item)).intersected(combo.overlayRect().deflated(Rect{1, 1, 1, 1}));
}

}  // namespace

AccessDescription Accessibility::describe(const Control& c) {
  AccessDescription d;
  AccessState& s = d.state;
  s.visible = c.isVisibleInTree();
  s.showing = c.isShowing();
  s.enabled = c.isEnabledInTree();
  s.focusable = c.focusable();
  s.focused = c.hasFocus();
  s.busy = c.isBusy();
  d.description = c.accessibleDescription();
  d.labelledBy = labelOf(c);
  if (auto* option = dynamic_cast<const Option*>(&c)) {
    // Without a group an option toggles on and off: a check box to the user.
    d.role = option->group().empty() ? AccessRole::CheckBox : AccessRole::RadioButton;
    d.name = givenName(c, nameOr(shownText(c), c));
    s.checkable = true;
    s.checked = option->isSelected();
    d.actions = {AccessAction::Toggle};
  } else if (dynamic_cast<const Button*>(&c)) {
    const bool link = c.accessRoleHint() == "link";
    d.role = link ? AccessRole::Link : AccessRole::PushButton;
    d.name = givenName(c, nameOr(shownText(c), c));
    d.actions = {link ? AccessAction::Jump : AccessAction::Press};
  } else if (auto* link = dynamic_cast<const TextLink*>(&c)) {
    d.role = AccessRole::Link;
    d.name = givenName(c, trimmed(link->text()));
    s.enabled = link->owner().isEnabledInTree();
    d.actions = {AccessAction::Jump};
  } else if (auto* combo = dynamic_cast<const Combo*>(&c)) {
    d.role = AccessRole::ComboBox;
    d.name = givenName(c, nameOr(trimmed(combo->selectedText()), c));
    s.expandable = true;
    s.expanded = combo->isOpen();
  } else if (auto* item = dynamic_cast<const ListItem*>(&c)) {
    d.role = AccessRole::ListItem;
    d.name = nameOr(trimmed(item->text()), c);
    s.selectable = true;
    if (const Combo* owner = comboOf(c)) {
      const int index = itemIndex(*owner, c);
      s.selected = owner->selectedIndex() == index;
      s.showing = !itemShownRect(*owner, c).empty();
      // In the open list the highlight is where the keyboard is.
      s.focused = owner->isOpen() && owner->highlighted() == index;
    }
    d.actions = {AccessAction::Select};
  } else if (auto* edit = dynamic_cast<const Edit*>(&c)) {
    // The content is the edit's text (read through textContent); its name is
    // what the field is for.
    d.role = edit->isPassword() ? AccessRole::PasswordEntry : AccessRole::Entry;
    d.name = givenName(c, trimmed(c.tooltip()));
    s.editable = !edit->isReadOnly();
  } else if (dynamic_cast<const Progress*>(&c)) {
    d.role = AccessRole::ProgressBar;
    d.name = givenName(c, trimmed(c.tooltip()));
  } else if (dynamic_cast<const Container*>(&c)) {
    d.role = AccessRole::Panel;
    d.name = givenName(c, trimmed(c.tooltip()));
  } else if (c.typeName() == "RichEdit") {
    // A text to read through: its words are its content, not its name.
    d.role = AccessRole::Document;
    d.name = givenName(c, trimmed(c.tooltip()));
    s.multiLine = true;
    s.readOnly = true;
  } else {
    d.role = AccessRole::Label;
    d.name = givenName(c, nameOr(shownText(c), c));
  }
  if (!s.showing) s.focusable = false;
  return d;
}

std::vector<Control*> Accessibility::children(const Control& c) {
  std::vector<Control*> out;
  if (auto* container = dynamic_cast<const Container*>(&c)) {
    for (std::size_t i = 0; i < container->count(); ++i) out.push_back(container->childAt(i));
  } else if (auto* combo = dynamic_cast<const Combo*>(&c)) {
    for (int i = 0; i < combo->itemCount(); ++i) out.push_back(combo->itemAt(i));
  } else if (auto* label = dynamic_cast<const Label*>(&c)) {
    for (const auto& link : label->links()) out.push_back(link.get());
  }
  return out;
}

int Accessibility::indexInParent(const Control& c) {
  if (!c.parent()) return -1;
  if (auto* container = dynamic_cast<const Container*>(c.parent())) return container->indexOf(&c);
  if (auto* combo = dynamic_cast<const Combo*>(c.parent())) return itemIndex(*combo, c);
  if (auto* link = dynamic_cast<const TextLink*>(&c)) return link->index();
  return -1;
}

Rect Accessibility::extents(const Control& c) {
  if (const Combo* combo = comboOf(c)) return itemShownRect(*combo, c);
  const Rect shown = c.shownRect();
  return shown.empty() ? c.rect() : shown;
}

bool Accessibility::value(const Control& c, AccessValue& out) {
  auto* bar = dynamic_cast<const Progress*>(&c);
  if (!bar) return false;
  out = AccessValue{static_cast<double>(bar->minValue()), static_cast<double>(bar->maxValue()),
                    static_cast<double>(bar->value())};
  return true;
}

std::string Accessibility::textContent(const Control& c) {
  if (auto* edit = dynamic_cast<const Edit*>(&c)) return edit->displayText();
  // A list named by its label reads the item it shows as its text.
  if (auto* combo = dynamic_cast<const Combo*>(&c)) return trimmed(combo->selectedText());
  return shownText(c);
}

bool Accessibility::perform(Control& c, AccessAction action) {
  if (!c.isVisibleInTree() || !c.isEnabledInTree()) return false;
  const AccessDescription d = describe(c);
  bool offered = false;
  for (AccessAction a : d.actions) offered = offered || a == action;
  if (!offered) return false;
  if (action == AccessAction::Select) {
    auto* combo = dynamic_cast<Combo*>(c.parent());
    if (!combo || !combo->isEnabledInTree()) return false;
    if (combo->isOpen()) combo->setOpen(false);
    return combo->selectItem(indexInParent(c));
  }
  if (auto* link = dynamic_cast<TextLink*>(&c)) {
    if (link->window() && link->focusable()) link->window()->setFocus(link);
    link->owner().activateLink(link->index());
    return true;
  }
  // Press and toggle are what a click does, focus included.
  auto& button = static_cast<Button&>(c);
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
    case AccessAction::Jump:
      return "jump";
  }
  return "";
}

}  // namespace uikit
