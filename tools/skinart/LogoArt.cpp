#include <cmath>

#include "ArtDraw.h"
#include "Painters.h"
#include "platform/Text.h"

namespace skinart {

void paintLogo(cairo_t* cr, double x, double y, double size) {
  const double margin = size * 0.06;
  const double q = size - 2 * margin;
  const double left = x + margin;
  const double top = y + margin;
  const double radius = q * 0.26;

  if (size >= 40) softShadow(cr, left, top + 1, q, q, radius, palette::kAccentDeep, 0.22, static_cast<int>(margin));

  roundedRect(cr, left, top, q, q, radius);
  cairo_pattern_t* fill = cairo_pattern_create_linear(left, top, left + q, top + q);
  cairo_pattern_add_color_stop_rgb(fill, 0, 0xA3 / 255.0, 0x95 / 255.0, 1.0);
  cairo_pattern_add_color_stop_rgb(fill, 0.55, palette::kAccent.r, palette::kAccent.g, palette::kAccent.b);
  cairo_pattern_add_color_stop_rgb(fill, 1, 0x5E / 255.0, 0x48 / 255.0, 0xE8 / 255.0);
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_pattern_destroy(fill);

  // A faint sheen on the upper half gives the tile some depth at large sizes.
  cairo_save(cr);
  roundedRect(cr, left, top, q, q, radius);
  cairo_clip(cr);
  cairo_arc(cr, left + q * 0.2, top - q * 0.55, q * 1.05, 0, 2 * M_PI);
  setColor(cr, palette::kWhite, 0.10);
  cairo_fill(cr);
  cairo_restore(cr);

  const double cx = left + q / 2;
  const double cy = top + q / 2;

  // Play sign, optically centred (a triangle's mass sits left of its box).
  const double th = q * 0.40;
  const double tw = th * 0.9;
  const double tx = cx - tw / 2 + q * 0.035;
  const double ty = cy - q * 0.12 - th / 2;
  cairo_move_to(cr, tx, ty);
  cairo_line_to(cr, tx + tw, ty + th / 2);
  cairo_line_to(cr, tx, ty + th);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, q * 0.06);
  setColor(cr, palette::kWhite);
  cairo_fill_preserve(cr);
  cairo_stroke(cr);

  // The clip timeline under it: three clips of falling strength and a playhead.
  const double barY = top + q * 0.70;
  const double barH = std::max(2.0, q * 0.085);
  const double gap = q * 0.04;
  const double widths[] = {q * 0.20, q * 0.25, q * 0.13};
  const double alphas[] = {0.95, 0.70, 0.45};
  double bx = cx - (widths[0] + widths[1] + widths[2] + 2 * gap) / 2;
  for (int i = 0; i < 3; ++i) {
    fillRounded(cr, bx, barY, widths[i], barH, barH / 2, palette::kWhite, alphas[i]);
    bx += widths[i] + gap;
  }
  const double headX = cx - q * 0.02;
  fillRounded(cr, headX - q * 0.018, barY - q * 0.07, q * 0.036, barH + q * 0.14, q * 0.018, hex(0xFFD66B));
}

void writeLogos(ArtWriter& out) {
  {
    ArtCanvas c(72, 72, ArtCanvas::Kind::Transparent);
    paintLogo(c.cr(), 0, 0, 72);
    out.savePng(c, "skin/logo.png", 72, 72);
  }
  {
    ArtCanvas c(64, 64, ArtCanvas::Kind::Transparent);
    paintLogo(c.cr(), 0, 0, 64);
    out.savePng(c, "skin/logo_running.png", 64, 64);
  }
}

void writeAppIcons(ArtWriter& out, const std::string& name) {
  // The freedesktop icon theme's usual sizes; each painted at its own size
  // rather than scaled, so the small ones stay sharp.
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    ArtCanvas c(size, size, ArtCanvas::Kind::Transparent);
    paintLogo(c.cr(), 0, 0, size);
    out.savePng(c, platform::formatText("hicolor/%dx%d/apps/%s.png", size, size, name.c_str()), size, size);
  }
}

}  // namespace skinart
