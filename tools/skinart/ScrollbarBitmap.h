// The scroll bar parts as one 24-bit bitmap: 9 x 9 cells on an 11-pixel grid,
// everything outside the parts in the mask colour #FF00FF, drawn pixel by pixel
// (anti-aliasing would blend edges with the mask and leave pink fringes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skinart {

class ScrollbarBitmap {
 public:
  static constexpr int kWidth = 42;
  static constexpr int kHeight = 108;
  static constexpr std::uint32_t kMask = 0xFF00FF;

  ScrollbarBitmap();
  // Paints every cell: columns normal, hot, pushed, disabled; rows button 1,
  // button 2, thumb, rail, background for the horizontal bar, then the same
  // for the vertical bar.
  void paintParts();
  // The file bytes: BITMAPFILEHEADER, BITMAPINFOHEADER, bottom-up BGR rows.
  std::string encode() const;

 private:
  void put(int x, int y, std::uint32_t rgb);
  void fillCell(int cx, int cy, std::uint32_t rgb, bool roundCorners);
  void arrowCell(int cx, int cy, int direction, int state);
  void gripCell(int cx, int cy, bool vertical, int state);

  std::vector<std::uint32_t> pixels_;
};

}  // namespace skinart
