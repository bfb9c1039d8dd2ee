/*
 * Reaches controls by name to set their texts and states, and paints the window into a larger
 * picture; a name with no control is skipped, and selectItem then returns false.
 */
#include "SheetWindow.h"

#include "uikit/core/TabLayout.h"

namespace skinsheet {

void SheetWindow::setText(const std::string& name, const std::string& text) {
  if (auto* c = FindOptional(name)) c->setText(text);
}

void SheetWindow::setVisible(const std::string& name, bool visible) {
  if (auto* c = Find(name)) c->setVisible(visible);
}

bool SheetWindow::selectItem(const std::string& tabName, int index) {
  auto* tab = Find<uikit::TabLayout>(tabName);
  return tab && tab->selectItem(index);
}

void SheetWindow::paintAt(cairo_t* cr, int x, int y) {
  core().layoutIfNeeded();
  const auto size = core().size();
  cairo_save(cr);
  // The move comes before the clip, so the clip rectangle is in window coordinates.
  cairo_translate(cr, x, y);
  cairo_rectangle(cr, 0, 0, size.cx, size.cy);
  cairo_clip(cr);
  core().paint(cr, uikit::Rect{0, 0, size.cx, size.cy});
  cairo_restore(cr);
}

}  // namespace skinsheet
