/*
 * Draws the parts of a horizontal and a vertical scroll bar into a pixel array and packs it into a
 * BMP written through ArtWriter. The constructor floods the array with the mask colour, paintParts
 * lays the cells over it and encode turns the result into file bytes, so painting must come before
 * encoding. Pixels that no cell touches keep the mask. A state number from 0 to 3 picks both the
 * column and the entry in each colour table.
 */
#include "ScrollbarBitmap.h"

#include "ArtWriter.h"
#include "Painters.h"

namespace skinart {

namespace {
constexpr int kCell = 9;
// Two mask pixels part neighbouring cells: four columns take 4 * 11 - 2 = 42 pixels and ten rows
// 10 * 11 - 2 = 108, which must match kWidth and kHeight.
constexpr int kPitch = 11;
enum Direction { kLeft, kRight, kUp, kDown };

constexpr std::uint32_t kButtonFace[] = {0xF3F2F7, 0xE7E3FF, 0xD3CCFF, 0xF7F7F7};
constexpr std::uint32_t kArrow[] = {0x8A87A0, 0x8372FF, 0x5B47E0, 0xCCCCCC};
constexpr std::uint32_t kThumb[] = {0xC7C4D6, 0xA9A4C4, 0x8372FF, 0xE4E4E4};
constexpr std::uint32_t kGrip[] = {0xE9E7F1, 0xD9D6E8, 0xC8C0FF, 0xE4E4E4};
constexpr std::uint32_t kTrack[] = {0xF3F2F7, 0xEEECF6, 0xEEECF6, 0xF7F7F7};

// Writes the lowest byte first whatever the host's byte order: 54 in four bytes becomes 36 00 00
// 00 in hex.
void appendLe(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

ScrollbarBitmap::ScrollbarBitmap() : pixels_(static_cast<std::size_t>(kWidth) * kHeight, kMask) {}

void ScrollbarBitmap::put(int x, int y, std::uint32_t rgb) {
  if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels_[y * kWidth + x] = rgb;
}

void ScrollbarBitmap::fillCell(int cx, int cy, std::uint32_t rgb, bool roundCorners) {
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      const bool corner = (x == 0 || x == kCell - 1) && (y == 0 || y == kCell - 1);
      // A skipped corner keeps the mask colour from the constructor, which is what rounds the
      // cell.
      if (roundCorners && corner) continue;
      put(cx + x, cy + y, rgb);
    }
  }
}

void ScrollbarBitmap::arrowCell(int cx, int cy, int direction, int state) {
  fillCell(cx, cy, kButtonFace[state], true);
  // A solid triangle five pixels across and three deep, centred in the cell.
  for (int depth = 0; depth < 3; ++depth) {
    // Each step in depth widens the line by two pixels. For kUp the tip is (4, 3) and the base
    // runs from (2, 5) to (6, 5); kRight takes the default case.
    for (int across = -depth; across <= depth; ++across) {
      int x = 0;
      int y = 0;
      switch (direction) {
        case kUp:
          x = 4 + across;
          y = 3 + depth;
          break;
        case kDown:
          x = 4 + across;
          y = 5 - depth;
          break;
        case kLeft:
          x = 3 + depth;
          y = 4 + across;
          break;
        default:
          x = 5 - depth;
          y = 4 + across;
          break;
      }
      put(cx + x, cy + y, kArrow[state]);
    }
  }
}

void ScrollbarBitmap::gripCell(int cx, int cy, bool vertical, int state) {
  // Three short lines across the thumb; the rest stays masked.
  for (int line = 2; line <= 6; line += 2) {
    for (int t = 2; t <= 6; ++t) {
      if (vertical) {
        put(cx + t, cy + line, kGrip[state]);
      } else {
        put(cx + line, cy + t, kGrip[state]);
      }
    }
  }
}

void ScrollbarBitmap::paintParts() {
  for (int bar = 0; bar < 2; ++bar) {
    const bool vertical = bar == 1;
    // The vertical bar starts five rows down, so its hot thumb lies at x 11, y (5 + 2) * 11 = 77.
    const int rowBase = bar * 5;
    for (int state = 0; state < 4; ++state) {
      const int cx = state * kPitch;
      arrowCell(cx, (rowBase + 0) * kPitch, vertical ? kUp : kLeft, state);
      arrowCell(cx, (rowBase + 1) * kPitch, vertical ? kDown : kRight, state);
      fillCell(cx, (rowBase + 2) * kPitch, kThumb[state], true);
      gripCell(cx, (rowBase + 3) * kPitch, vertical, state);
      fillCell(cx, (rowBase + 4) * kPitch, kTrack[state], false);
    }
  }
}

std::string ScrollbarBitmap::encode() const {
  // BMP rows are padded to a multiple of four bytes: 42 * 3 = 126 becomes 128, giving 128 * 108 =
  // 13824 bytes of pixels.
  const int rowBytes = (kWidth * 3 + 3) & ~3;
  const std::uint32_t dataSize = static_cast<std::uint32_t>(rowBytes * kHeight);
  std::string s;
  s += "BM";
  // The pixels start after a 14-byte file header and a 40-byte info header, hence 54.
  appendLe(s, 54 + dataSize, 4);
  appendLe(s, 0, 4);
  appendLe(s, 54, 4);
  appendLe(s, 40, 4);
  appendLe(s, kWidth, 4);
  appendLe(s, kHeight, 4);  // positive: rows stored bottom-up
  appendLe(s, 1, 2);
  appendLe(s, 24, 2);
  appendLe(s, 0, 4);  // BI_RGB
  appendLe(s, dataSize, 4);
  appendLe(s, 2835, 4);  // 72 dpi
  appendLe(s, 2835, 4);
  appendLe(s, 0, 4);
  appendLe(s, 0, 4);
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t p = pixels_[y * kWidth + x];
      s.push_back(static_cast<char>(p & 0xFF));
      s.push_back(static_cast<char>((p >> 8) & 0xFF));
      s.push_back(static_cast<char>((p >> 16) & 0xFF));
    }
    for (int pad = kWidth * 3; pad < rowBytes; ++pad) s.push_back('\0');
  }
  return s;
}

void writeScrollbar(ArtWriter& out) {
  ScrollbarBitmap bmp;
  bmp.paintParts();
  out.saveBytes("scrollbar.bmp", bmp.encode());
}

}  // namespace skinart
