#include "ArtCanvas.h"

namespace skinart {

ArtCanvas::ArtCanvas(int width, int height, Kind kind)
    : width_(width),
      height_(height),
      surface_(
          cairo_image_surface_create(kind == Kind::Opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
  // A fresh ARGB surface is fully transparent; an RGB one starts black, so
  // every opaque painter begins by filling its background.
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

ArtCanvas::~ArtCanvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

}  // namespace skinart
