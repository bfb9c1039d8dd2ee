/*
 * Stacks the visible, non-floating children from top to bottom and shares leftover height among
 * those with no fixed height.
 */
#include "uikit/core/VerticalLayout.h"

namespace uikit {

// Children without a fixed height add only their padding and gap: heights 20, 0 and 30 with a gap
// of 5 need 60.
int VerticalLayout::neededHeight(const Rect&) const {
  int total = 0;
  int n = 0;
  for (auto& c : children_) {
    if (!c->isVisible() || c->isFloat()) continue;
    total += c->fixedHeight() + c->padding().top + c->padding().bottom;
    ++n;
  }
  return total + std::max(0, n - 1) * childPadding_;
}

int VerticalLayout::layoutChildren(const Rect& content, int scroll) {
  int fixed = neededHeight(content);
  int shared = 0;
  for (auto& c : children_) {
    if (c->isVisible() && !c->isFloat() && c->fixedHeight() == 0) ++shared;
  }
  const int rest = std::max(0, content.height() - fixed);
  int given = 0;
  int y = content.top - scroll;
  int seen = 0;
  for (auto& c : children_) {
    if (!c->isVisible() || c->isFloat()) continue;
    const Rect& p = c->padding();
    int h = c->fixedHeight();
    if (h == 0) {
      ++seen;
      // A rest of 100 among three gives 33, 33 and 34. Only children counted in shared get here,
      // so the divisor is at least 1.
      h = seen == shared ? rest - given : rest / shared;  // the last one takes the remainder
      if (c->minHeight() > 0) h = std::max(h, c->minHeight());
      if (c->maxHeight() > 0) h = std::min(h, c->maxHeight());
      given += h;
    }
    y += p.top;
    int w = c->fixedWidth() > 0 ? c->fixedWidth() : content.width() - p.left - p.right;
    if (c->minWidth() > 0) w = std::max(w, c->minWidth());
    // Applied after the minimum, so the maximum wins when they conflict.
    if (c->maxWidth() > 0) w = std::min(w, c->maxWidth());
    const int x = content.left + p.left;
    c->layout(Rect{x, y, x + std::max(0, w), y + h});
    y += h + p.bottom + childPadding_;
  }
  return fixed;
}

}  // namespace uikit
