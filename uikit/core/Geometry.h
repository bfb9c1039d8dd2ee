// Plain value types shared by the whole kit: rectangles in window pixels and
// ARGB colours. Values only, safe to copy between threads.
#pragma once

#include <algorithm>
#include <cstdint>

namespace uikit {

struct Size {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Edges, as in layout attributes: left, top, right, bottom. Used both for
// rectangles and for insets/paddings.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  Rect deflated(const Rect& by) const {
    Rect r{left + by.left, top + by.top, right - by.right, bottom - by.bottom};
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
  }
  Rect inflated(int by) const { return {left - by, top - by, right + by, bottom + by}; }
  Rect intersected(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    if (r.empty()) return Rect{};
    return r;
  }
  Rect united(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// 0xAARRGGBB; alpha 0 means "not set" where an attribute is optional.
using Color = std::uint32_t;

}  // namespace uikit
