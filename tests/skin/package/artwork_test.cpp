// The pictures do what the layouts rely on: button states look different,
// the slides leave their caption band empty, the animation frames move.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "SkinFolder.h"
#include "platform/Text.h"

namespace skintest {
namespace {

// Loads pictures from the source skin folder through Cairo and compares their pixels, so that a
// blanked or wrongly copied picture fails a test. loadPng gives an owned surface or null, at reads
// one pixel from it, and channelDistance turns two pixels into one number; a pixel counts as
// changed when that number is above 24. The tests assert that loading worked before they touch
// pixels, because at checks neither its pointer nor its coordinates.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

Surface loadPng(const std::string& packagePath) {
  const auto path = SkinFolder::sources().find(packagePath);
  if (!path) return nullptr;
  // Cairo hands back an error surface, not null, when the file can't be read or decoded, so the
  // status has to be checked. The early return still releases that surface through the deleter.
  Surface s(cairo_image_surface_create_from_png(path->c_str()));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // Cairo requires a flush before its pixel memory is read directly, as at does.
  cairo_surface_flush(s.get());
  return s;
}

// Pixel as premultiplied 0xAARRGGBB (both of Cairo's image formats store it so).
std::uint32_t at(cairo_surface_t* s, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(s);
  // The stride is in bytes and may exceed four times the width, so row starts can't be worked out
  // from the width.
  const int stride = cairo_image_surface_get_stride(s);
  std::uint32_t p =
      *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride + std::ptrdiff_t{4} * x);
  // RGB24 leaves the top byte undefined; forcing it to opaque keeps stray values from counting as
  // an alpha difference.
  if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24) p |= 0xFF000000u;
  return p;
}

// Returns the largest absolute difference over the four channels, alpha included. For 0xFF102030
// and 0xFF183020 the differences are 16, 16, 8 and 0, so the result is 16, which is below the
// threshold of 24.
int channelDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    worst = std::max(worst, d < 0 ? -d : d);
  }
  return worst;
}

// Share of pixels of two equally sized regions that differ visibly.
double visibleDifference(cairo_surface_t* s, int x0, int x1, int y0, int w, int h) {
  int differing = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) differing += channelDistance(at(s, x0 + x, y0 + y), at(s, x1 + x, y0 + y)) > 24;
  }
  // With a 20 by 20 cell, a limit of 0.02 means 8 of 400 pixels, so at least 9 must differ.
  return static_cast<double>(differing) / (w * h);
}

TEST(SkinArtwork, FourStateStripsShowFourDifferentStates) {
  const struct {
    const char* path;
    int cell;
  } strips[] = {{"skin/button_min.png", 20},     {"skin/button_close.png", 20}, {"skin/btn_install.png", 200},
                {"skin/btn_start_now.png", 200}, {"skin/btn_browse.png", 110},  {"skin/btn_min.png", 110},
                {"skin/btn_yes.png", 110},       {"skin/btn_no.png", 110}};
  enum { kNormal, kHot, kPushed, kDisabled };
  const int pairs[][2] = {
      {kNormal, kHot}, {kHot, kPushed}, {kNormal, kPushed}, {kNormal, kDisabled}, {kPushed, kDisabled}};
  for (const auto& strip : strips) {
    SCOPED_TRACE(strip.path);
    Surface s = loadPng(strip.path);
    ASSERT_TRUE(s);
    const int h = cairo_image_surface_get_height(s.get());
    for (const auto& p : pairs) {
      // The states lie side by side, so state i starts at x = i * cell: with 110 pixel cells the
      // pushed look starts at 220. The strip must be at least four cells wide.
      EXPECT_GT(visibleDifference(s.get(), p[0] * strip.cell, p[1] * strip.cell, 0, strip.cell, h), 0.02)
          << "states " << p[0] << " and " << p[1];
    }
  }
}

TEST(SkinArtwork, SelectedLooksDifferFromUnselected) {
  const char* pairs[][2] = {{"skin/checkbox_h.png", "skin/checkbox_p.png"},
                            {"skin/OptionNormal.png", "skin/OptionSelected.png"},
                            {"skin/Combo_nor.png", "skin/combo_over.png"},
                            {"skin/bkprogress.png", "skin/progress.png"}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p[0]);
    Surface a = loadPng(p[0]);
    Surface b = loadPng(p[1]);
    ASSERT_TRUE(a && b);
    // The loop covers the size of a, so b must be at least as large.
    const int w = cairo_image_surface_get_width(a.get());
    const int h = cairo_image_surface_get_height(a.get());
    int differing = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) differing += channelDistance(at(a.get(), x, y), at(b.get(), x, y)) > 24;
    }
    EXPECT_GT(differing, w * h / 20);
  }
}

TEST(SkinArtwork, SlidesLeaveTheCaptionBandLightAndEmpty) {
  // The carousel writes the caption at y 40..140 in dark grey, centred.
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    Surface s = loadPng("skin/anima/" + std::to_string(n) + ".png");
    ASSERT_TRUE(s);
    int darkest = 255;
    for (int y = 30; y < 140; ++y) {
      for (int x = 20; x < 630; ++x) {
        const std::uint32_t p = at(s.get(), x, y);
        // The weights add up to 1000, so white stays 255. Alpha is ignored and colours are
        // premultiplied, so a fully transparent pixel counts as black and fails the test.
        const int luma = (299 * ((p >> 16) & 0xFF) + 587 * ((p >> 8) & 0xFF) + 114 * (p & 0xFF)) / 1000;
        darkest = std::min(darkest, luma);
      }
    }
    EXPECT_GT(darkest, 225);
  }
}

TEST(SkinArtwork, AnimationFramesMoveAndLoop) {
  Surface frames[21];
  for (int i = 0; i < 21; ++i) {
    const std::string name = platform::formatText("skin/gif/bg%.2d.png", i);
    frames[i] = loadPng(name);
    ASSERT_TRUE(frames[i]) << name;
  }
  // Each step, including 20 -> 00, changes the picture by a similar amount: no
  // frozen frame, no jump where the loop closes.
  auto step = [&](int a, int b) {
    int differing = 0;
    // Every second pixel in both directions is enough here: 160 by 160 samples per step.
    for (int y = 0; y < 320; y += 2) {
      for (int x = 0; x < 320; x += 2)
        differing += channelDistance(at(frames[a].get(), x, y), at(frames[b].get(), x, y)) > 24;
    }
    return differing;
  };
  const int first = step(0, 1);
  ASSERT_GT(first, 0);
  for (int i = 0; i < 21; ++i) {
    // The modulo pairs frame 20 with frame 0. If the first step changes 1000 samples, each step
    // must change between 501 and 1999.
    const int d = step(i, (i + 1) % 21);
    EXPECT_GT(d, first / 2) << "frame " << i;
    EXPECT_LT(d, first * 2) << "frame " << i;
  }
}

}  // namespace
}  // namespace skintest
