/*
 * Measures and places the visible, non-floating children of a row from left to right, sharing the
 * width left over among those without a fixed width.
 */
#include "uikit/core/HorizontalLayout.h"

namespace uikit {

int HorizontalLayout::neededWidth(const Rect&) const {
  int total = 0;
  int n = 0;
  for (auto& c : children_) {
    if (!c->isVisible() || c->isFloat()) continue;
    total += std::max(c->fixedWidth(), c->minWidth()) + c->padding().left + c->padding().right;
    ++n;
  }
  return total + std::max(0, n - 1) * childPadding_;
}

int HorizontalLayout::layoutChildren(const Rect& content, int scroll) {
  int fixed = 0;
  int shared = 0;
  int n = 0;
  for (auto& c : children_) {
    if (!c->isVisible() || c->isFloat()) continue;
    fixed += c->fixedWidth() + c->padding().left + c->padding().right;
    if (c->fixedWidth() == 0) ++shared;
    ++n;
  }
  fixed += std::max(0, n - 1) * childPadding_;
  // Take a content width of 101, one 30-wide child, two unsized ones, no paddings and a
  // childPadding_ of 5: fixed is 40 and rest is 61, so the first unsized child gets 30 and the
  // last takes the remaining 31.
  const int rest = std::max(0, content.width() - fixed);
  int given = 0;
  int seen = 0;
  int x = content.left;
  for (auto& c : children_) {
    if (!c->isVisible() || c->isFloat()) continue;
    const Rect& p = c->padding();
    int w = c->fixedWidth();
    if (w == 0) {
      ++seen;
      // Both loops skip the same children, so shared is at least 1 here and the division holds.
      w = seen == shared ? rest - given : rest / shared;
      if (c->minWidth() > 0) w = std::max(w, c->minWidth());
      if (c->maxWidth() > 0) w = std::min(w, c->maxWidth());
      given += w;
    }
    x += p.left;
    int h = c->fixedHeight() > 0 ? c->fixedHeight() : content.height() - p.top - p.bottom;
    const int y = content.top + p.top - scroll;
    c->layout(Rect{x, y, x + w, y + std::max(0, h)});
    x += w + p.right + childPadding_;
  }
  return content.height();
}

}  // namespace uikit
