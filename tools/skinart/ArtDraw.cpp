/*
 * Builds paths, fills, shadows and text on a Cairo context that the caller owns. The box helpers
 * rest on roundedRect, which only lays down a path; the fill functions then consume the current
 * path. Colour and path stay in the context between calls, so set the path before filling and
 * expect the source to have changed afterwards.
 */
#include "ArtDraw.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace skinart {

void setColor(cairo_t* cr, Rgb c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  // Limits the radius to half the shorter side so the corner arcs cannot overlap: a 200 by 38 box
  // asked for 20 gets 19, which makes its ends half circles.
  const double r = std::min({radius, w / 2.0, h / 2.0});
  // Without a new sub-path, the first arc would be joined by a line to any current point left
  // earlier.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void fillRounded(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb c, double alpha) {
  roundedRect(cr, x, y, w, h, radius);
  setColor(cr, c, alpha);
  cairo_fill(cr);
}

void softShadow(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb c, double strength,
                int spread) {
  // Works from the outside in, so the layers add up towards the box. With spread 2 the outer layer
  // has alpha 0 and the inner one 0.375 times strength.
  for (int i = spread; i >= 1; --i) {
    const double t = static_cast<double>(i) / spread;
    roundedRect(cr, x - i, y - i + spread / 3.0, w + 2 * i, h + 2 * i, radius + i);
    setColor(cr, c, strength * (1.0 - t) * (1.0 - t) / spread * 3.0);
    cairo_fill(cr);
  }
}

void paintAll(cairo_t* cr, Rgb c) {
  setColor(cr, c);
  cairo_paint(cr);
}

void fillVertical(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this gives up only ours.
  cairo_pattern_destroy(p);
}

double drawText(cairo_t* cr, const std::string& text, const std::string& font, double x, double y, double width,
                Align align, Rgb c, double alpha) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, text.c_str(), -1);
  int pw = 0;
  int ph = 0;
  pango_layout_get_pixel_size(layout, &pw, &ph);
  double left = x;
  // Text wider than the box is neither wrapped nor cut: centred text then sticks out on both
  // sides, right-aligned text on the left.
  if (align == Align::Centre) left = x + (width - pw) / 2.0;
  if (align == Align::Right) left = x + width - pw;
  setColor(cr, c, alpha);
  cairo_move_to(cr, left, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  return pw;
}

}  // namespace skinart
