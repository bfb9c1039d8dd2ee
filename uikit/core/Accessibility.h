// What assistive technology (screen readers) learns about a control and may
// do with it, read from the core's control tree without any toolkit: role,
// name, state and the user's actions. The GTK host turns this into ATK
// objects; the core only describes and acts.
//
// Threads: GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "uikit/core/Geometry.h"

namespace uikit {

class Control;

enum class AccessRole {
  Panel,
  Label,
  PushButton,
  CheckBox,
  RadioButton,
  ComboBox,
  ListItem,
  Entry,
  PasswordEntry,
  ProgressBar
};

// What a user can do to a control; each maps to one action of the host.
enum class AccessAction { Press, Toggle, Select };

// What changed about a control, as the window reports it to the host.
enum class AccessChange {
  Focus,    // it gained or lost the keyboard focus
  Text,     // its text (and so its name, or an edit's content) changed
  State,    // enabled, checked, selected or shown changed
  Removed,  // it is being destroyed
};

struct AccessState {
  bool visible = false;  // shown in the tree (its ancestors too)
  bool enabled = false;
  bool focusable = false;
  bool focused = false;
  bool checkable = false;
  bool checked = false;
  bool selectable = false;
  bool selected = false;
  bool editable = false;
  bool operator==(const AccessState&) const = default;
};

struct AccessDescription {
  AccessRole role = AccessRole::Panel;
  std::string name;
  AccessState state;
  std::vector<AccessAction> actions;
};

class Accessibility {
 public:
  static AccessDescription describe(const Control& c);
  // The control's accessible children in order (a container's children, a
  // list's items).
  static std::vector<Control*> children(const Control& c);
  // Index of `c` among its parent's accessible children, or -1.
  static int indexInParent(const Control& c);
  // The content of an edit as a reader may see it (a password's dots).
  static std::string textContent(const Control& c);
  // Does what the user's action would; false when the control cannot now
  // (disabled, hidden, not its action).
  static bool perform(Control& c, AccessAction action);
  // The action's name as screen readers know it ("press", "toggle", "select").
  static const char* actionName(AccessAction action);
};

}  // namespace uikit
