// Turns image file bytes (PNG; uncompressed 24/32-bit BMP) into Cairo image
// surfaces (premultiplied ARGB32). Pure; callable from any thread.
#pragma once

#include <cairo.h>

#include <string>

#include "uikit/core/Geometry.h"

namespace uikit {

class ImageDecoder {
 public:
  // A new surface (caller owns one reference) or null when the bytes are not
  // an image we read. `mask` (non-zero) becomes fully transparent.
  static cairo_surface_t* decode(const std::string& bytes, Color mask);
};

}  // namespace uikit
