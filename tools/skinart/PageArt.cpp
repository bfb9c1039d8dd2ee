#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ArtDraw.h"
#include "Painters.h"

namespace skinart {

namespace {

// A radial wash of violet fading to nothing, used behind the logo. Drawn per
// pixel with an ordered dither: a wash this faint spans only a dozen 8-bit
// levels, and plain rounding shows them as rings.
void glow(const ArtCanvas& canvas, double cx, double cy, double radius, Rgb c, double alpha) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  cairo_surface_flush(canvas.surface());
  unsigned char* data = cairo_image_surface_get_data(canvas.surface());
  const int stride = cairo_image_surface_get_stride(canvas.surface());
  for (int y = 0; y < canvas.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < canvas.width(); ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
      if (d >= 1) continue;
      const double t = 1 - d;
      const double a = alpha * t * t * (3 - 2 * t);  // smooth fall-off, no visible edge
      const double threshold = (kBayer[y % 4][x % 4] + 0.5) / 16.0;
      std::uint32_t out = 0xFF000000u;
      const double base[3] = {static_cast<double>((row[x] >> 16) & 0xFF), static_cast<double>((row[x] >> 8) & 0xFF),
                              static_cast<double>(row[x] & 0xFF)};
      const double tint[3] = {c.r * 255, c.g * 255, c.b * 255};
      for (int ch = 0; ch < 3; ++ch) {
        const double v = base[ch] + (tint[ch] - base[ch]) * a;
        const double lo = std::floor(v);
        const int q = static_cast<int>(v - lo > threshold ? lo + 1 : lo);
        out |= static_cast<std::uint32_t>(std::clamp(q, 0, 255)) << (16 - 8 * ch);
      }
      row[x] = out;
    }
  }
  cairo_surface_mark_dirty(canvas.surface());
}

// The brand mark of the title row: a small tile and the brand word.
void brandMark(cairo_t* cr) {
  paintLogo(cr, 10, 5, 20);
  drawText(cr, "Brevio", "Noto Sans Bold 13px", 34, 6, 100, Align::Left, palette::kInk);
}

// Gentle ribbons along the bottom edge; thin enough to sit behind controls.
void ribbons(cairo_t* cr, double width, double height, double alpha) {
  for (int i = 0; i < 3; ++i) {
    const double base = height - 18 - i * 14;
    cairo_move_to(cr, 0, base);
    cairo_curve_to(cr, width * 0.30, base - 26 + i * 6, width * 0.62, base + 24 - i * 4, width, base - 14);
    cairo_line_to(cr, width, height);
    cairo_line_to(cr, 0, height);
    cairo_close_path(cr);
    setColor(cr, palette::kAccent, alpha / (i + 1.5));
    cairo_fill(cr);
  }
}

void writeWelcome(ArtWriter& out) {
  ArtCanvas c(650, 360, ArtCanvas::Kind::Opaque);
  cairo_t* cr = c.cr();
  paintAll(cr, palette::kWhite);
  glow(c, 325, 100, 240, palette::kAccent, 0.09);
  brandMark(cr);
  out.savePng(c, "skin/backgroud.png", 650, 360);
}

void writeComplete(ArtWriter& out) {
  ArtCanvas c(650, 360, ArtCanvas::Kind::Opaque);
  cairo_t* cr = c.cr();
  paintAll(cr, palette::kWhite);
  glow(c, 325, 100, 250, palette::kAccent, 0.11);
  ribbons(cr, 650, 360, 0.06);
  brandMark(cr);
  out.savePng(c, "skin/backgroud_complete.png", 650, 360);
}

void writeSettingPanel(ArtWriter& out) {
  ArtCanvas c(650, 200, ArtCanvas::Kind::Opaque);
  cairo_t* cr = c.cr();
  paintAll(cr, palette::kPanel);
  // A soft fall-off under the fold, as if the page above casts a shadow.
  cairo_rectangle(cr, 0, 0, 650, 8);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 8);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.05);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  out.savePng(c, "skin/bg_setting.png", 650, 200);
}

void writeMessagePanel(ArtWriter& out) {
  // The box is narrower than the image and the kit stretches it, so nothing
  // here may depend on the horizontal scale: a white body and an accent rule.
  ArtCanvas c(650, 200, ArtCanvas::Kind::Opaque);
  cairo_t* cr = c.cr();
  paintAll(cr, palette::kWhite);
  cairo_rectangle(cr, 0, 0, 650, 3);
  setColor(cr, palette::kAccent);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 150, 650, 50);
  fillVertical(cr, 150, palette::kWhite, 200, hex(0xF8F7FD));
  out.savePng(c, "skin/bg_message.png", 650, 200);
}

void writeWaiting(ArtWriter& out) {
  // The transition window is layered: outside the card stays transparent.
  ArtCanvas c(320, 320, ArtCanvas::Kind::Transparent);
  cairo_t* cr = c.cr();
  softShadow(cr, 6, 6, 308, 306, 18, hex(0x3A2F8F), 0.25, 6);
  roundedRect(cr, 6, 6, 308, 306, 18);
  fillVertical(cr, 6, palette::kWhite, 312, hex(0xF6F4FF));
  roundedRect(cr, 6.5, 6.5, 307, 305, 18);
  setColor(cr, palette::kLine);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  out.savePng(c, "skin/waiting.png", 320, 320);
}

}  // namespace

void writePages(ArtWriter& out) {
  writeWelcome(out);
  writeComplete(out);
  writeSettingPanel(out);
  writeMessagePanel(out);
  writeWaiting(out);
}

}  // namespace skinart
