// A bare window of any layout in the linked skin package, for the contact
// sheet: no behaviour, only the texts and states the sheet puts into it, and
// a way to paint it at a given place of a bigger picture.
//
// Threads: GUI thread only (like every window of the kit).
#pragma once

#include <cairo.h>

#include <string>

#include "uikit/frame/WindowFrame.h"

namespace skinsheet {

class SheetWindow : public uikit::WindowFrame {
 public:
  explicit SheetWindow(std::string file) : file_(std::move(file)) {}

  std::string GetWindowClassName() const override { return "QM_SkinSheet_" + file_; }
  std::string GetSkinFile() override { return file_; }
  std::string GetSkinFolder() override { return "skin\\"; }

  // Sets the text of a control when the layout has it (the language files
  // carry items with no control, as the installer's own windows see them).
  void setText(const std::string& name, const std::string& text);
  void setVisible(const std::string& name, bool visible);
  bool selectItem(const std::string& tabName, int index);

  // Lays the window out at its current size and paints it with its top-left
  // corner at (x, y) of `cr`.
  void paintAt(cairo_t* cr, int x, int y);

 private:
  std::string file_;
};

}  // namespace skinsheet
