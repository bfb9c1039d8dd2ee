// Input events the hosts hand to a window's core. Plain values.
#pragma once

#include <cstdint>
#include <string>

namespace uikit {

enum class Key {
  Tab,
  Enter,
  Space,
  Escape,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  Backspace,
  Delete,
  PageUp,
  PageDown,
  Other
};

struct KeyEvent {
  Key key = Key::Other;
  bool shift = false;
  bool ctrl = false;
  char letter = 0;  // with ctrl: 'a', 'c', 'v', 'x'
};

// What a control reports to its window (LAYOUT.md "Notifications").
class Control;
struct Notification {
  std::string type;
  Control* sender = nullptr;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  std::string value;
};

}  // namespace uikit
