// One image being painted: a Cairo image surface with its drawing context.
#pragma once

#include <cairo.h>

namespace skinart {

class ArtCanvas {
 public:
  // Opaque canvases are saved as RGB PNGs (smaller); the others keep alpha.
  enum class Kind { Opaque, Transparent };

  ArtCanvas(int width, int height, Kind kind);
  ~ArtCanvas();
  ArtCanvas(const ArtCanvas&) = delete;
  ArtCanvas& operator=(const ArtCanvas&) = delete;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace skinart
