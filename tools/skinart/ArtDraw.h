// The brand palette and the few drawing helpers every painter shares, so the
// whole skin keeps one look: white pages, the violet accent, soft greys.
#pragma once

#include <cairo.h>

#include <string>

namespace skinart {

struct Rgb {
  double r, g, b;
};

constexpr Rgb hex(unsigned v) {
  return Rgb{((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

namespace palette {
inline constexpr Rgb kAccent = hex(0x8372FF);      // the texts' link violet
inline constexpr Rgb kAccentHot = hex(0x9D91FF);   // lighter under the pointer
inline constexpr Rgb kAccentDown = hex(0x6B59EB);  // darker while pressed
inline constexpr Rgb kAccentOff = hex(0xBFB8F2);   // disabled, still readable under white text
inline constexpr Rgb kAccentDeep = hex(0x5B47E0);  // gradient ends and shadows
inline constexpr Rgb kTint = hex(0xF4F2FF);        // faint violet wash
inline constexpr Rgb kTintStrong = hex(0xE7E3FF);
inline constexpr Rgb kWhite = hex(0xFFFFFF);
inline constexpr Rgb kInk = hex(0x333333);
inline constexpr Rgb kGreyText = hex(0x8A8A8A);
inline constexpr Rgb kLine = hex(0xE6E6E6);
inline constexpr Rgb kBorder = hex(0xCCCCCC);
inline constexpr Rgb kPanel = hex(0xF7F7F7);
inline constexpr Rgb kWarn = hex(0xFF612E);  // the failure headline's colour
inline constexpr Rgb kWarnLight = hex(0xFF8A4C);
}  // namespace palette

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
void fillRounded(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb c, double alpha = 1.0);
// A soft shadow under a rounded box: several widening translucent outlines.
void softShadow(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb c, double strength, int spread);
// Fills the whole target with one colour.
void paintAll(cairo_t* cr, Rgb c);
// A vertical gradient fill of the current path.
void fillVertical(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom);

enum class Align { Left, Centre, Right };
// One line of text with Pango; font is a Pango description ("Noto Sans Bold 13px").
// y is the top of the line box. Returns the drawn width in pixels.
double drawText(cairo_t* cr, const std::string& text, const std::string& font, double x, double y, double width,
                Align align, Rgb c, double alpha = 1.0);

}  // namespace skinart
