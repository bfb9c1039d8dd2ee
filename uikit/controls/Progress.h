// A horizontal (or vertical) progress bar: bkimage is the track, foreimage is
// stretched over the filled part.
// Threads: GUI thread only.
#pragma once

#include "uikit/core/Control.h"

namespace uikit {

class Progress : public Control {
 public:
  Progress() : Control("Progress") {}

  int minValue() const { return min_; }
  int maxValue() const { return max_; }
  int value() const { return value_; }
  void setValue(int value);
  // Pixels of the filled part along the bar as laid out now.
  int filledExtent() const;

  bool setAttribute(std::string_view name, std::string_view value) override;

 protected:
  void paintStatusImage(cairo_t* cr) override;

 private:
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  bool horizontal_ = true;
  bool stretchFore_ = true;
  std::string foreImage_;
};

}  // namespace uikit
