// Drives a window the way a user would, for tests: clicks go through the same
// mouse path as real input (so the same notifications arrive in the same
// order), typing goes through the focused edit, and any window or control can
// be rendered to PNG. A disabled window (one with a modal box open) refuses
// input as a real one does; whenOpen() acts inside a modal loop; timers can
// run on the headless host's test clock.
//
// Threads: GUI thread only.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "uikit/core/Geometry.h"
#include "uikit/core/Input.h"

namespace uikit {

class Control;
class WindowFrame;

class TestDriver {
 public:
  explicit TestDriver(WindowFrame& window) : window_(window) {}

  Control* find(std::string_view name) const;
  Rect rectOf(std::string_view name) const;

  // Moves the pointer to the control's centre, presses and releases. False
  // when the control is missing, hidden or has no area, or the window is
  // disabled (then nothing reaches it).
  bool click(std::string_view name);
  bool clickAt(int x, int y);
  // Clicks link `index` of a rich text.
  bool clickLink(std::string_view name, int index = 0);
  // Opens the combo and clicks the item.
  bool chooseItem(std::string_view comboName, int index);
  // Focuses the edit with a click and types the text.
  bool typeText(std::string_view name, const std::string& text);
  bool pressKey(Key key, bool shift = false);
  bool wheel(std::string_view name, int delta, bool horizontal = false);

  std::string text(std::string_view name) const;
  bool visible(std::string_view name) const;
  bool enabled(std::string_view name) const;
  // Option/CheckBox selected; Combo/TabLayout selected index via selectedIndex.
  bool selected(std::string_view name) const;
  int selectedIndex(std::string_view name) const;
  // Moves the pointer to the control's centre (hover, no press).
  bool hover(std::string_view name);
  // The hover hint the window shows now; empty when none.
  std::string tooltip() const;

  // PNG of the whole window (at `scale` device pixels per pixel) or of one control.
  bool renderPng(const std::string& path, int scale = 1) const;
  bool renderControlPng(std::string_view name, const std::string& path) const;

  // Runs posted work and due timers (headless host only).
  int pump() const;
  // Moves the headless host's test clock on (switching it to the test clock
  // on first use), firing the timers that fall due; returns how many ticks ran.
  static int advanceClock(std::chrono::milliseconds step);

  // The open modal box shown last, or null.
  static WindowFrame* openModal();
  // Runs `action` on the GUI thread as soon as a shown window of the class
  // is open, e.g. inside the modal loop of ShowModal() that the test's next
  // call starts. Gives up with one log line after `maxChecks` looks, so a
  // box that never opens cannot keep the loop busy for ever.
  static void whenOpen(std::string className, std::function<void(WindowFrame&)> action, int maxChecks = 100000);

 private:
  bool acceptsInput() const;

  WindowFrame& window_;
};

}  // namespace uikit
