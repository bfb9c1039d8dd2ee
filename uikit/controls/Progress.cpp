/*
 * Paints a bar whose foreground image covers the share of the range that the value has reached.
 * Attributes and setValue store numbers unclamped; filledExtent clamps them and turns them into
 * pixels, which paintStatusImage then draws.
 */
#include "uikit/controls/Progress.h"

#include "uikit/core/AttrParse.h"
#include "uikit/core/WindowCore.h"

namespace uikit {

bool Progress::setAttribute(std::string_view rawName, std::string_view value) {
  const std::string n = attr::lower(rawName);
  if (n == "min")
    min_ = attr::parseInt(value);
  else if (n == "max")
    max_ = attr::parseInt(value, 100);
  else if (n == "value")
    value_ = attr::parseInt(value);
  else if (n == "hor")
    horizontal_ = attr::parseBool(value);
  else if (n == "foreimage")
    foreImage_ = value;
  else if (n == "isstretchfore")
    stretchFore_ = attr::parseBool(value);
  else
    return Control::setAttribute(rawName, value);
  return true;
}

void Progress::setValue(int value) {
  if (value == value_) return;
  value_ = value;
  invalidate();
  if (window_) window_->accessChanged(*this, AccessChange::Value);
}

int Progress::filledExtent() const {
  if (max_ <= min_) return 0;
  const long long span = horizontal_ ? rect_.width() : rect_.height();
  const int v = std::clamp(value_, min_, max_);
  // The 64-bit span keeps the product from overflowing int, and division truncates: width 250,
  // range 0 to 100 and value 33 give 82.
  return static_cast<int>(span * (v - min_) / (max_ - min_));
}

void Progress::paintStatusImage(cairo_t* cr) {
  if (foreImage_.empty() || !window_) return;
  const int fill = filledExtent();
  if (fill <= 0) return;
  // A vertical bar grows upwards from its bottom edge.
  Rect part = horizontal_ ? Rect{rect_.left, rect_.top, rect_.left + fill, rect_.bottom}
                          : Rect{rect_.left, rect_.bottom - fill, rect_.right, rect_.bottom};
  if (stretchFore_) {
    window_->images().draw(cr, foreImage_, part);
    return;
  }
  // Unstretched, the image is laid over the whole bar and clipped, so progress uncovers it without
  // squeezing it.
  cairo_save(cr);
  cairo_rectangle(cr, part.left, part.top, part.width(), part.height());
  cairo_clip(cr);
  window_->images().draw(cr, foreImage_, rect_);
  cairo_restore(cr);
}

}  // namespace uikit
