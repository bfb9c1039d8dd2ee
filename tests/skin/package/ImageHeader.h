// Reads the size and pixel depth from the header of a PNG or BMP file.
#pragma once

#include <string>

namespace skintest {

struct ImageHeader {
  enum class Format { Unknown, Png, Bmp };
  Format format = Format::Unknown;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // BMP only
  int compression = -1;  // BMP only (0 = uncompressed RGB)
  int pixelOffset = 0;   // BMP only
  bool bottomUp = true;  // BMP only
};

ImageHeader readImageHeader(const std::string& path);

}  // namespace skintest
