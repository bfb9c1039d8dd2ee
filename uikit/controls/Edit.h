// A single-line text field: caret, selection (mouse and Shift+arrows),
// clipboard (Ctrl+C/X/V/A), committed input-method text. Sends
// "textchanged" after every change of the text and "return" for Enter.
// Threads: GUI thread only.
#pragma once

#include "uikit/core/Control.h"
#include "uikit/core/StateImages.h"

namespace uikit {

class Edit : public Control {
 public:
  Edit();

  void setText(std::string text) override;
  std::size_t caret() const { return caret_; }  // byte offset
  std::size_t selectionStart() const { return std::min(anchor_, caret_); }
  std::size_t selectionEnd() const { return std::max(anchor_, caret_); }
  bool isReadOnly() const { return readOnly_; }
  bool isPassword() const { return password_; }
  // The text as shown (dots for a password).
  std::string displayText() const;
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
  int maxChars() const { return maxChars_; }
  // Replaces the selection as typing would (limits apply).
  void insertText(const std::string& text);

  bool setAttribute(std::string_view name, std::string_view value) override;
  bool interactive() const override { return true; }
  bool focusable() const override { return keyboard_ && isEnabledInTree() && isShowing(); }
  bool takesTextInput() const override { return !readOnly_; }
  void onMouseEnter() override;
  void onMouseLeave() override;
  void onMouseDown(int x, int y) override;
  void onMouseMove(int x, int y) override;
  void onMouseUp(int x, int y) override;
  bool onKey(const KeyEvent& ev) override;
  void onTextInput(const std::string& text) override;

 protected:
  void paintStatusImage(cairo_t* cr) override;
  void paintText(cairo_t* cr) override;

 private:
  std::size_t indexAt(int x) const;
  std::size_t prevChar(std::size_t at) const;
  std::size_t nextChar(std::size_t at) const;
  void eraseSelection();
  // Repaints; notifies when the text differs from `before`.
  void changed(const std::string& before);

  StateImages images_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  int maxChars_ = 255;
  int scrollX_ = 0;
  bool readOnly_ = false;
  bool password_ = false;
  bool hot_ = false;
  bool selecting_ = false;
  Color nativeBk_ = 0;
};

}  // namespace uikit
