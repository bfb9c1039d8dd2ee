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
  ProgressBar,
  Link,      // an {a} run of a text, or a button the layout calls a link
  Document,  // a read-only text to read through (a licence)
};

// What a user can do to a control; each maps to one action of the host.
enum class AccessAction { Press, Toggle, Select, Jump };

// What changed about a control, as the window reports it to the host.
enum class AccessChange {
  Focus,    // it gained or lost the keyboard focus
  Text,     // its text (and so its name, or an edit's content) changed
  State,    // enabled, checked, selected, shown, expanded or busy changed
  Removed,  // it is being destroyed
  Description,
  Value,  // a progress bar moved
};

struct AccessState {
  bool visible = false;  // shown in the tree (its ancestors too)
  bool showing = false;  // and on screen (Control::isShowing)
  bool enabled = false;
  bool focusable = false;
  bool focused = false;
  bool checkable = false;
  bool checked = false;
  bool selectable = false;
  bool selected = false;
  bool editable = false;
  bool expandable = false;  // a list that opens
  bool expanded = false;
  bool busy = false;
  bool multiLine = false;
  bool readOnly = false;
  bool operator==(const AccessState&) const = default;
};

struct AccessDescription {
  AccessRole role = AccessRole::Panel;
  std::string name;
  std::string description;
  AccessState state;
  std::vector<AccessAction> actions;
  // The control whose text gives the name (`labelledby`), or null.
  const Control* labelledBy = nullptr;
};

// A progress bar's value as readers take it.
struct AccessValue {
  double minimum = 0;
  double maximum = 0;
  double current = 0;
};

class Accessibility {
 public:
  static AccessDescription describe(const Control& c);
  // The control's accessible children in order (a container's children, a
  // list's items).
  static std::vector<Control*> children(const Control& c);
  // Index of `c` among its parent's accessible children, or -1.
  static int indexInParent(const Control& c);
  // Where the control is, in window pixels: the part on screen while it
  // shows (an open list's items where the list draws them), else its rect.
  static Rect extents(const Control& c);
  // A progress bar's range and value; nothing for other controls.
  static bool value(const Control& c, AccessValue& out);
  // The content of an edit as a reader may see it (a password's dots), the
  // item a list shows, a label's words.
  static std::string textContent(const Control& c);
  // Does what the user's action would; false when the control cannot now
  // (disabled, hidden, not its action).
  static bool perform(Control& c, AccessAction action);
  // The action's name as screen readers know it ("press", "toggle",
  // "select", "jump").
  static const char* actionName(AccessAction action);
};

}  // namespace uikit
