/*
 * Reads the first 54 bytes of a picture and takes its size from fixed offsets, big-endian for PNG
 * and little-endian for BMP. A file that is missing, too short or of another kind keeps the
 * defaults, with format Unknown.
 */
#include "ImageHeader.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace skintest {

namespace {

std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
// Signed because a BMP height can be negative: bytes E0 FF FF FF give -32.
std::int32_t le32(const unsigned char* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                                   (std::uint32_t{p[3]} << 24));
}
int le16(const unsigned char* p) {
  return p[0] | (p[1] << 8);
}

}  // namespace

ImageHeader readImageHeader(const std::string& path) {
  ImageHeader h;
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 54> b{};
  in.read(reinterpret_cast<char*>(b.data()), b.size());
  const auto got = in.gcount();
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (got >= 24 && std::equal(kPng, kPng + 8, b.begin()) && b[12] == 'I' && b[13] == 'H' && b[14] == 'D' &&
      b[15] == 'R') {
    h.format = ImageHeader::Format::Png;
    h.width = static_cast<int>(be32(&b[16]));
    h.height = static_cast<int>(be32(&b[20]));
    return h;
  }
  // 54 bytes are the 14-byte file header plus a 40-byte info header; a smaller info header would
  // place the fields differently.
  if (got >= 54 && b[0] == 'B' && b[1] == 'M' && le32(&b[14]) >= 40) {
    h.format = ImageHeader::Format::Bmp;
    h.pixelOffset = le32(&b[10]);
    h.width = le32(&b[18]);
    const std::int32_t height = le32(&b[22]);
    // A negative height marks rows stored top-down, so -32 becomes height 32 with bottomUp false.
    h.bottomUp = height > 0;
    h.height = std::abs(height);
    h.bitsPerPixel = le16(&b[28]);
    h.compression = le32(&b[30]);
  }
  return h;
}

}  // namespace skintest
