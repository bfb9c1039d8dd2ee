// The program's real skin package with some entries replaced or removed,
// handed to the kit as "ZIPRES" 138 for one test: slides whose pixels tell
// where in the strip they came from, a missing slide, no slide at all.
#pragma once

#include <cairo.h>
#include <zip.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "uikit/core/SkinPackage.h"
#include "uikit/frame/UiApplication.h"

namespace commontest {

inline constexpr int kW = 650;
inline constexpr int kH = 300;
// Rows below this hold the probe pattern; above it the caption band, a flat
// mid grey on which both caption colours show.
inline constexpr int kBandBottom = 150;
inline constexpr std::uint32_t kBand = 0xFF808080u;

// Pattern pixel of slide n (1..) at column x: red tells the slide, green and
// blue the column, so one pixel says which strip position it shows.
inline std::uint32_t probePixel(int n, int x) {
  return 0xFF000000u | (static_cast<std::uint32_t>(40 * n) << 16) | (static_cast<std::uint32_t>(x & 0xFF) << 8) |
         static_cast<std::uint32_t>((x >> 8) * 64 + 32);
}

inline std::string pngOf(cairo_surface_t* s) {
  std::string out;
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  return out;
}

inline std::string probeSlidePng(int n) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  auto* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < kH; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(stride) * y);
    for (int x = 0; x < kW; ++x) row[x] = y < kBandBottom ? kBand : probePixel(n, x);
  }
  cairo_surface_mark_dirty(s);
  std::string png = pngOf(s);
  cairo_surface_destroy(s);
  return png;
}

// nullopt removes the entry.
using Overrides = std::map<std::string, std::optional<std::string>>;

inline std::shared_ptr<const uikit::SkinPackage> realPackage() {
  std::string error;
  std::shared_ptr<const uikit::SkinPackage> p = uikit::SkinPackage::openResource("ZIPRES", 138, error);
  if (!p) throw std::runtime_error("no linked skin package: " + error);
  return p;
}

inline std::shared_ptr<const uikit::SkinPackage> variantOf(const Overrides& overrides) {
  auto real = realPackage();
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_source_keep(out);
  zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &err);
  std::map<std::string, std::string> entries;
  for (const std::string& name : real->entryNames()) {
    if (name.empty() || name.back() == '/') continue;
    std::string bytes;
    if (real->read(name, bytes)) entries[name] = std::move(bytes);
  }
  for (const auto& [name, content] : overrides) {
    if (content) {
      entries[name] = *content;
    } else {
      entries.erase(name);
    }
  }
  for (const auto& [name, bytes] : entries) {
    zip_source_t* s = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8);
  }
  zip_close(za);  // copies the buffers before `entries` goes
  std::string bytes;
  zip_source_open(out);
  zip_source_seek(out, 0, SEEK_END);
  bytes.resize(static_cast<std::size_t>(zip_source_tell(out)));
  zip_source_seek(out, 0, SEEK_SET);
  zip_source_read(out, bytes.data(), bytes.size());
  zip_source_close(out);
  zip_source_free(out);
  zip_error_fini(&err);
  std::string error;
  std::shared_ptr<const uikit::SkinPackage> p = uikit::SkinPackage::openMemory(bytes.data(), bytes.size(), error, true);
  if (!p) throw std::runtime_error("variant package: " + error);
  return p;
}

// Probe slides for the numbers given (others removed, up to 5).
inline Overrides probeSlides(std::initializer_list<int> present) {
  Overrides o;
  for (int n = 1; n <= 5; ++n) o["skin/anima/" + std::to_string(n) + ".png"] = std::nullopt;
  for (int n : present) o["skin/anima/" + std::to_string(n) + ".png"] = probeSlidePng(n);
  return o;
}

inline void useVariant(const Overrides& overrides) {
  uikit::UiApplication::setPackage("ZIPRES", 138, variantOf(overrides));
}
inline void useRealPackage() {
  uikit::UiApplication::setPackage("ZIPRES", 138, realPackage());
}

}  // namespace commontest
