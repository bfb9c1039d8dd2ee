/*
 * Decodes PNG or BMP bytes held in memory into an ARGB32 Cairo surface and can then turn one
 * colour transparent. decode() picks the format by signature: Cairo reads PNG through readChunk(),
 * and anything else goes to decodeBmp(), which rejects what it does not know. Every path ends in
 * ARGB32 because applyMask() edits the pixels directly as 32-bit words. No state outlives a call,
 * and each failure that is detected comes back as null.
 */
#include "uikit/core/ImageDecoder.h"

#include <cstdint>
#include <cstring>

namespace uikit {
namespace {

// Read position over the caller's bytes, which are borrowed and must outlive the PNG call.
struct Reader {
  const std::string* bytes;
  size_t pos = 0;
};

cairo_status_t readChunk(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  // Cairo expects the full length or an error, so a truncated file fails here instead of yielding
  // a partial chunk.
  if (r->pos + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes->data() + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// Reads four bytes, lowest first: 36 00 00 00 in hex gives 54. The caller guarantees that at + 3
// is inside the string. The casts to unsigned char stop bytes above 0x7F from being sign-extended.
std::uint32_t le32(const std::string& b, size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

cairo_surface_t* decodeBmp(const std::string& b) {
  // 54 bytes cover the file header and the 40-byte info header, so the fixed offsets read below
  // are in range.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return nullptr;
  std::uint32_t dataOffset = le32(b, 10);
  std::int32_t width = static_cast<std::int32_t>(le32(b, 18));
  std::int32_t height = static_cast<std::int32_t>(le32(b, 22));
  unsigned bpp = static_cast<unsigned char>(b[28]) | static_cast<unsigned char>(b[29]) << 8;
  std::uint32_t compression = le32(b, 30);
  // A negative height marks a BMP stored top row first; otherwise the bottom row comes first.
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  if ((bpp != 24 && bpp != 32) || (compression != 0 && compression != 3)) return nullptr;
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and occupy 16.
  size_t stride = ((static_cast<size_t>(width) * bpp / 8) + 3) & ~size_t{3};
  // The offset is compared first because the subtraction is unsigned and would wrap. With the size
  // limits above, the product stays within 1 GiB.
  if (dataOffset > b.size() || stride * static_cast<size_t>(height) > b.size() - dataOffset) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return nullptr;
  // Cairo requires a flush before direct pixel access and mark_dirty after it.
  cairo_surface_flush(s);
  unsigned char* dst = cairo_image_surface_get_data(s);
  int dstStride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < height; ++y) {
    // With 3 rows stored bottom up, output row 0 reads source row 2.
    int srcRow = topDown ? y : height - 1 - y;
    const unsigned char* src = reinterpret_cast<const unsigned char*>(b.data()) + dataOffset + stride * srcRow;
    auto* out = reinterpret_cast<std::uint32_t*>(dst + static_cast<size_t>(dstStride) * y);
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = src + static_cast<size_t>(x) * (bpp / 8);
      // BMP alpha is unreliable (often zero): treat every pixel as opaque.
      out[x] = 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// A PNG without alpha, as ARGB32. Copied by hand rather than painted: the
// image worker must not draw, because Cairo hands the clips and patterns a
// drawing leaves behind to the next drawing through lock-free pools, which
// ThreadSanitizer cannot see into, and the next drawing is the GUI thread's.
// Cairo 1.16 reads every PNG as ARGB32 or RGB24; later versions read 16-bit
// ones into float formats, which are still painted.
cairo_surface_t* opaqueCopy(cairo_surface_t* rgb) {
  const int w = cairo_image_surface_get_width(rgb);
  const int h = cairo_image_surface_get_height(rgb);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(rgb);
  cairo_surface_flush(s);
  const unsigned char* from = cairo_image_surface_get_data(rgb);
  // Each surface has its own stride, so rows are addressed separately rather than copied as one
  // block.
  const int fromStride = cairo_image_surface_get_stride(rgb);
  unsigned char* to = cairo_image_surface_get_data(s);
  const int toStride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(from + static_cast<size_t>(fromStride) * y);
    auto* out = reinterpret_cast<std::uint32_t*>(to + static_cast<size_t>(toStride) * y);
    // RGB24 leaves the top byte undefined.
    for (int x = 0; x < w; ++x) out[x] = 0xFF000000u | (in[x] & 0x00FFFFFFu);
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// Clears only fully opaque pixels whose colour equals the mask exactly; the mask's own alpha byte
// is ignored. With mask 0xFFFF00FF, pixel 0xFFFF00FF becomes 0 while 0x80800080 stays, since
// premultiplied channels of a translucent pixel are not its plain colour.
void applyMask(cairo_surface_t* s, Color mask) {
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  int w = cairo_image_surface_get_width(s);
  int h = cairo_image_surface_get_height(s);
  std::uint32_t rgb = mask & 0x00FFFFFFu;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(stride) * y);
    for (int x = 0; x < w; ++x) {
      if ((row[x] >> 24) == 0xFF && (row[x] & 0x00FFFFFFu) == rgb) row[x] = 0;
    }
  }
  cairo_surface_mark_dirty(s);
}

}  // namespace

cairo_surface_t* ImageDecoder::decode(const std::string& bytes, Color mask) {
  cairo_surface_t* s = nullptr;
  if (bytes.size() > 8 && std::memcmp(bytes.data(), "\x89PNG", 4) == 0) {
    Reader r{&bytes};
    s = cairo_image_surface_create_from_png_stream(readChunk, &r);
    // Cairo reports failure through an error surface, not a null pointer, so the status has to be
    // checked.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return nullptr;
    }
    // Masking and drawing see one format: ARGB32.
    if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24) {
      cairo_surface_t* argb = opaqueCopy(s);
      // The source is released whether or not the copy succeeded; a failed copy leaves s null,
      // which the end of the function passes on.
      cairo_surface_destroy(s);
      s = argb;
    } else if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
      cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                         cairo_image_surface_get_height(s));
      cairo_t* cr = cairo_create(argb);
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_destroy(s);
      s = argb;
    }
  } else {
    s = decodeBmp(bytes);
  }
  if (s && mask != 0) applyMask(s, mask);
  return s;
}

}  // namespace uikit
