/*
 * Draws three small notice icons as cairo shapes and saves each as a PNG through the ArtWriter.
 * Each icon has its own transparent canvas, so no drawing state passes between them. The two
 * message icons share a shaded disc, and the white sign goes on last because later paint covers
 * earlier paint.
 */
#include <cmath>

#include "ArtDraw.h"
#include "Painters.h"

namespace skinart {

namespace {

// An exclamation mark drawn as shapes, so it stays crisp at 24 pixels.
void exclamation(cairo_t* cr, double cx, double top, double height, double stroke) {
  setColor(cr, palette::kWhite);
  cairo_set_line_width(cr, stroke);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The round cap adds half a stroke at each end. With top 8.2, height 9.6 and stroke 2.1 the bar
  // shows from 8.2 to about 15.2 and the dot starts near 15.34, so a thicker stroke would soon
  // join them.
  cairo_move_to(cr, cx, top + stroke / 2);
  cairo_line_to(cr, cx, top + height * 0.62);
  cairo_stroke(cr);
  cairo_arc(cr, cx, top + height - stroke * 0.55, stroke * 0.62, 0, 2 * M_PI);
  cairo_fill(cr);
}

void disc(cairo_t* cr, double size, Rgb light, Rgb dark) {
  const double r = size / 2 - 2;
  softShadow(cr, 2, 2, size - 4, size - 4, r, dark, 0.25, 2);
  cairo_arc(cr, size / 2, size / 2, r, 0, 2 * M_PI);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 2, 0, size - 2);
  cairo_pattern_add_color_stop_rgb(p, 0, light.r, light.g, light.b);
  cairo_pattern_add_color_stop_rgb(p, 1, dark.r, dark.g, dark.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void warningSign(ArtWriter& out) {
  ArtCanvas c(24, 24, ArtCanvas::Kind::Transparent);
  cairo_t* cr = c.cr();
  cairo_move_to(cr, 12, 3);
  cairo_line_to(cr, 21.5, 20);
  cairo_line_to(cr, 2.5, 20);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 3);
  setColor(cr, palette::kWarn);
  // The stroke rounds and widens the triangle; preserving the path lets the gradient then cover
  // the stroke's inner half.
  cairo_stroke_preserve(cr);
  fillVertical(cr, 3, palette::kWarnLight, 20, palette::kWarn);
  exclamation(cr, 12, 8.2, 9.6, 2.1);
  out.savePng(c, "skin/warning.png", 24, 24);
}

void helpIcon(ArtWriter& out) {
  ArtCanvas c(40, 40, ArtCanvas::Kind::Transparent);
  cairo_t* cr = c.cr();
  disc(cr, 40, palette::kAccentHot, palette::kAccentDown);
  drawText(cr, "?", "Noto Sans Bold 24px", 0, 3, 40, Align::Centre, palette::kWhite);
  out.savePng(c, "skin/message_help.png", 40, 40);
}

void exclamationIcon(ArtWriter& out) {
  ArtCanvas c(40, 40, ArtCanvas::Kind::Transparent);
  cairo_t* cr = c.cr();
  disc(cr, 40, palette::kWarnLight, palette::kWarn);
  exclamation(cr, 20, 9.5, 21, 3.4);
  out.savePng(c, "skin/message_exclamation.png", 40, 40);
}

}  // namespace

void writeIcons(ArtWriter& out) {
  warningSign(out);
  helpIcon(out);
  exclamationIcon(out);
}

}  // namespace skinart
