// The four-state look (normal, hot, pushed, disabled, plus focused and the
// selected variants) of buttons, options and combos: each state an image
// string, or slices of one horizontal strip (stateimage + statecount).
// Threads: GUI thread only.
#pragma once

#include <cairo.h>

#include <map>
#include <string>
#include <string_view>

#include "uikit/core/Geometry.h"

namespace uikit {

class ImageStore;

class StateImages {
 public:
  enum State { kNormal = 0, kHot = 1, kPushed = 2, kDisabled = 3 };

  // Takes "normalimage", "hotimage", ..., "selectedimage", "stateimage",
  // "statecount"; false for other names.
  bool setAttribute(const std::string& lowerName, std::string_view value);
  void set(const std::string& lowerName, std::string value) { images_[lowerName] = std::move(value); }
  bool has(const std::string& lowerName) const;
  // No image at all: the control is drawn by its text alone.
  bool empty() const { return images_.empty() && strip_.empty(); }
  // Draws the state (prefix "" or "selected"), falling back to the normal
  // look; true when something was drawn.
  bool draw(cairo_t* cr, ImageStore& store, const std::string& prefix, State state, const Rect& rc) const;
  // Which image string would be drawn (for tests): "" when none.
  std::string chosen(const std::string& prefix, State state) const;

 private:
  std::map<std::string, std::string> images_;
  std::string strip_;
  int stripCount_ = 4;
};

}  // namespace uikit
