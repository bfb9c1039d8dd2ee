/*
 * Paints the three 650 x 300 carousel pictures and saves them as numbered PNGs. Each slide makes
 * its own canvas, paints the backdrop at canvas scale, then calls enlarge, after which everything
 * is placed in window-plan coordinates until the canvas is saved. The application window comes
 * next and its contents are layered over it, so later calls cover earlier ones. Small helpers draw
 * the repeated pieces, and the slides share only constants, with no state passed from one to the
 * next.
 */
#include <cmath>

#include "ArtDraw.h"
#include "Painters.h"

namespace skinart {

namespace {

constexpr int kW = 650;
constexpr int kH = 300;
// The caption is drawn at y 40..140 by the carousel and the dots sit at
// y 284..290, so the pictures live between those bands.
constexpr double kWinX = 95;
// The window is centred across the canvas: 95 + 460 / 2 = 325, which is also the horizontal pivot
// of enlarge.
constexpr double kWinY = 150;
constexpr double kWinW = 460;
constexpr double kWinH = 126;

// Timeline clips refer to these by index, 0 to 4, and the customise slide shows the first four as
// swatches, so order and count both matter.
const Rgb kClipColours[] = {hex(0x8372FF), hex(0x38C6B0), hex(0xFF8A65), hex(0xFFC24D), hex(0x5AA9FF)};

// Works in plain canvas coordinates, so it has to run before enlarge; afterwards the circles would
// grow and shift. Both circles run past the canvas edges and are cut off there.
void backdrop(cairo_t* cr) {
  cairo_rectangle(cr, 0, 0, kW, kH);
  fillVertical(cr, 0, palette::kWhite, kH, hex(0xF1EEFF));
  // Two large faint circles keep the lower half from looking empty.
  cairo_arc(cr, 40, 300, 120, 0, 2 * M_PI);
  setColor(cr, palette::kAccent, 0.05);
  cairo_fill(cr);
  cairo_arc(cr, 630, 250, 90, 0, 2 * M_PI);
  setColor(cr, palette::kAccent, 0.05);
  cairo_fill(cr);
}

// The pictures are drawn on a 460 x 126 window plan and enlarged by a tenth
// about (325, 225): the window then spans y 142..281, below the caption
// band (y 40..140) and above the dots (y 284).
void enlarge(cairo_t* cr) {
  constexpr double kScale = 1.1;
  // Cairo applies the last transform to a point first, so these read backwards: move the pivot to
  // the origin, scale, move it back. The window's top edge goes from 150 to -75, to -82.5, to
  // 142.5. The change stays on the context, and a second call would scale by 1.21.
  cairo_translate(cr, 325, 225);
  cairo_scale(cr, kScale, kScale);
  cairo_translate(cr, -325, -225);
}

// An application window: title strip with three lights, white body.
void appWindow(cairo_t* cr) {
  softShadow(cr, kWinX, kWinY, kWinW, kWinH, 8, hex(0x4B3BC4), 0.30, 8);
  fillRounded(cr, kWinX, kWinY, kWinW, kWinH, 8, palette::kWhite);
  // The clip makes the square title strip follow the window's rounded top corners. A Cairo clip
  // can only shrink, so the restore is what lifts it for the drawing that follows.
  cairo_save(cr);
  roundedRect(cr, kWinX, kWinY, kWinW, kWinH, 8);
  cairo_clip(cr);
  cairo_rectangle(cr, kWinX, kWinY, kWinW, 14);
  setColor(cr, hex(0xF3F2F8));
  cairo_fill(cr);
  cairo_restore(cr);
  const Rgb lights[] = {hex(0xFF6B6B), hex(0xFFC24D), hex(0x4CD07D)};
  for (int i = 0; i < 3; ++i) {
    cairo_arc(cr, kWinX + 10 + i * 9, kWinY + 7, 2.6, 0, 2 * M_PI);
    setColor(cr, lights[i]);
    cairo_fill(cr);
  }
  // Insetting by half a unit keeps the one-unit outline within the window's edge instead of
  // straddling it.
  roundedRect(cr, kWinX + 0.5, kWinY + 0.5, kWinW - 1, kWinH - 1, 8);
  setColor(cr, hex(0xE2DFF2));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A small landscape picture: sky, sun and two hills, tinted by variant.
void scene(cairo_t* cr, double x, double y, double w, double h, int variant, double radius) {
  const Rgb skies[][2] = {{hex(0x9FD3FF), hex(0xE6F3FF)},
                          {hex(0xFFB38A), hex(0xFFE3C4)},
                          {hex(0xB7A8FF), hex(0xEDE8FF)},
                          {hex(0x7DDBC8), hex(0xDDF7F1)}};
  const Rgb hills[][2] = {{hex(0x4C9A6A), hex(0x77C28F)},
                          {hex(0xB0566A), hex(0xE08A7A)},
                          {hex(0x5B47E0), hex(0x8E80FF)},
                          {hex(0x2F8C86), hex(0x58B8A8)}};
  // Variants wrap round after four, so 5 looks like 1. The value must not be negative, since the
  // remainder would then index before the tables.
  const int v = variant % 4;
  cairo_save(cr);
  roundedRect(cr, x, y, w, h, radius);
  cairo_clip(cr);
  cairo_rectangle(cr, x, y, w, h);
  fillVertical(cr, y, skies[v][0], y + h, skies[v][1]);
  // The sun moves left with the variant, from 0.68 of the width for 0 to 0.38 for 3.
  cairo_arc(cr, x + w * (0.68 - 0.1 * v), y + h * 0.32, h * 0.13, 0, 2 * M_PI);
  setColor(cr, palette::kWhite, 0.9);
  cairo_fill(cr);
  // The hills overshoot the sides by two units and the clip trims them. The lighter hill is
  // painted first so that the darker one stands in front.
  cairo_move_to(cr, x - 2, y + h);
  cairo_line_to(cr, x + w * 0.35, y + h * 0.45);
  cairo_line_to(cr, x + w * 0.75, y + h);
  cairo_close_path(cr);
  setColor(cr, hills[v][1]);
  cairo_fill(cr);
  cairo_move_to(cr, x + w * 0.3, y + h);
  cairo_line_to(cr, x + w * 0.7, y + h * 0.55);
  cairo_line_to(cr, x + w + 2, y + h);
  cairo_close_path(cr);
  setColor(cr, hills[v][0]);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Draws a made-up but repeatable waveform: the height comes from sines of the bar's x position and
// the seed, so the same arguments give the same picture and clips at different places differ. The
// bars gather in one path and are filled once. A width of 6 or less gives no bars.
void waveform(cairo_t* cr, double x, double y, double w, double h, Rgb c, double alpha, int seed) {
  setColor(cr, c, alpha);
  // A bar every 3 px, counted in whole bars.
  const int bars = static_cast<int>(std::ceil((w - 6) / 3));
  for (int bar = 0; bar < bars; ++bar) {
    const double px = x + 3 + 3.0 * bar;
    // The factor stays between 0.25 and 0.95, so in a 14-unit clip the bars are 2.5 to 9.5 units
    // high.
    const double a = 0.25 + 0.7 * std::fabs(std::sin(px * 0.13 + seed) * std::cos(px * 0.037 + seed * 0.7));
    const double bh = std::max(1.5, (h - 4) * a);
    cairo_rectangle(cr, px, y + (h - bh) / 2, 1.6, bh);
  }
  cairo_fill(cr);
}

// An audio clip is a pale block with a waveform in the same colour and returns early; a video clip
// is solid and ignores the seed.
void clip(cairo_t* cr, double x, double y, double w, double h, Rgb c, bool audio, int seed) {
  fillRounded(cr, x, y, w, h, 3, c, audio ? 0.22 : 1.0);
  if (audio) {
    waveform(cr, x, y, w, h, c, 0.9, seed);
    return;
  }
  // Film frames along a video clip.
  for (double fx = x + 4; fx + 14 < x + w - 2; fx += 18)
    fillRounded(cr, fx, y + 3, 14, h - 6, 1.5, palette::kWhite, 0.30);
}

void timelineSlide(ArtWriter& out) {
  ArtCanvas c(kW, kH, ArtCanvas::Kind::Opaque);
  cairo_t* cr = c.cr();
  backdrop(cr);
  enlarge(cr);
  appWindow(cr);
  const double left = kWinX + 44;
  const double right = kWinX + kWinW - 12;
  // Ruler.
  setColor(cr, hex(0xC9C6D8));
  // A tick every 12 px, every fifth a major one.
  const int ticks = static_cast<int>(std::floor((right - left) / 12)) + 1;
  for (int tick = 0; tick < ticks; ++tick) {
    const double x = left + 12.0 * tick;
    const bool major = tick % 5 == 0;
    // Minor ticks start 3 lower and are 3 shorter, so both kinds end on the same line.
    cairo_rectangle(cr, x, kWinY + 20 + (major ? 0 : 3), 1, major ? 7 : 4);
  }
  cairo_fill(cr);
  // Tracks: header chips on the left, clips on the right.
  struct Clip {
    int row;
    double start, len;
    int colour;
    bool audio;
  };
  // Starts and lengths are offsets from left. The furthest end is 250 + 150 = 400, inside the 404
  // available, and clips in one row do not overlap.
  const Clip clips[] = {{0, 0, 120, 0, false},  {0, 126, 150, 4, false}, {0, 282, 110, 0, false},
                        {1, 40, 170, 2, false}, {1, 230, 90, 3, false},  {2, 10, 230, 1, true},
                        {2, 250, 150, 1, true}, {3, 70, 260, 4, true},   {4, 0, 396, 3, true}};
  const double rowY0 = kWinY + 32;
  const double rowH = 14;
  const double rowGap = 3.5;
  for (int row = 0; row < 5; ++row) {
    const double y = rowY0 + row * (rowH + rowGap);
    fillRounded(cr, kWinX + 10, y, 28, rowH, 3, hex(0xF0EEF8));
    fillRounded(cr, kWinX + 14, y + 5, 12, 4, 2, hex(0xC9C6D8));
  }
  for (const Clip& k : clips) {
    clip(cr, left + k.start, rowY0 + k.row * (rowH + rowGap), k.len, rowH, kClipColours[k.colour], k.audio,
         k.row * 3 + static_cast<int>(k.start));
  }
  // Playhead.
  const double ph = left + 205;
  cairo_rectangle(cr, ph - 0.75, kWinY + 18, 1.5, kWinH - 20);
  setColor(cr, palette::kAccentDeep);
  cairo_fill(cr);
  cairo_move_to(cr, ph - 5, kWinY + 16);
  cairo_line_to(cr, ph + 5, kWinY + 16);
  cairo_line_to(cr, ph, kWinY + 23);
  cairo_close_path(cr);
  // Filling clears the path but keeps the colour, so the marker takes the same violet as the line.
  cairo_fill(cr);
  // "Add a track" badge: tracks never run out.
  const double bx = kWinX + kWinW - 4;
  const double by = kWinY + kWinH - 20;
  softShadow(cr, bx - 16, by - 16, 32, 32, 16, palette::kAccentDeep, 0.35, 4);
  cairo_arc(cr, bx, by, 16, 0, 2 * M_PI);
  setColor(cr, palette::kAccent);
  cairo_fill(cr);
  setColor(cr, palette::kWhite);
  cairo_set_line_width(cr, 2.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, bx - 6, by);
  cairo_line_to(cr, bx + 6, by);
  cairo_move_to(cr, bx, by - 6);
  cairo_line_to(cr, bx, by + 6);
  cairo_stroke(cr);
  out.savePng(c, "skin/anima/1.png", kW, kH);
}

// A card tilted outside the window, to say "there is more".
void floatingCard(cairo_t* cr, double cx, double cy, double angle, int kind) {
  cairo_save(cr);
  // Moving and then turning puts the origin at the card's centre, so the card spans -38 to 38 by
  // -27 to 27. The angle is in radians, positive being clockwise, and the restore gives the caller
  // back the enlarged plan.
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  softShadow(cr, -38, -27, 76, 54, 6, hex(0x4B3BC4), 0.28, 6);
  fillRounded(cr, -38, -27, 76, 54, 6, palette::kWhite);
  if (kind == 0) {
    scene(cr, -34, -23, 68, 46, 1, 4);
  } else {
    roundedRect(cr, -34, -23, 68, 46, 4);
    fillVertical(cr, -23, palette::kAccentHot, 23, palette::kAccentDeep);
    waveform(cr, -32, -4, 64, 22, palette::kWhite, 0.85, 5);
    // A note head and stem.
    setColor(cr, palette::kWhite);
    cairo_arc(cr, -6, -9, 4, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, -2.6, -21, 2, 12);
    cairo_fill(cr);
    cairo_rectangle(cr, -2.6, -21, 9, 2.4);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void librarySlide(ArtWriter& out) {
  ArtCanvas c(kW, kH, ArtCanvas::Kind::Opaque);
  cairo_t* cr = c.cr();
  backdrop(cr);
  enlarge(cr);
  appWindow(cr);
  // Category rail.
  for (int i = 0; i < 5; ++i) {
    const bool active = i == 1;
    const double y = kWinY + 24 + i * 19;
    if (active) fillRounded(cr, kWinX + 8, y - 4, 74, 15, 4, palette::kTint);
    fillRounded(cr, kWinX + 14, y + 1, 7, 6, 1.5, active ? palette::kAccent : hex(0xC9C6D8));
    // The remainder varies the label lengths without a table: 36, 43, 50, 41 and 48.
    fillRounded(cr, kWinX + 26, y + 1, 36 + (i * 7) % 16, 5, 2.5, active ? palette::kAccent : hex(0xD9D7E4));
  }
  // Media grid: pictures, clips with a play mark, audio tiles.
  const double gx = kWinX + 96;
  const double gy = kWinY + 22;
  const double tw = 80;
  const double th = 46;
  for (int r = 0; r < 2; ++r) {
    for (int col = 0; col < 4; ++col) {
      const double x = gx + col * (tw + 8);
      const double y = gy + r * (th + 10);
      // Tiles count from 0 to 7 along the rows: 2 and 5 are audio, 0, 3 and 6 get a play mark, and
      // 1, 4 and 7 are plain pictures.
      const int n = r * 4 + col;
      if (n == 2 || n == 5) {
        roundedRect(cr, x, y, tw, th, 4);
        fillVertical(cr, y, palette::kAccentHot, y + th, palette::kAccentDeep);
        waveform(cr, x + 2, y + 12, tw - 4, 22, palette::kWhite, 0.8, n);
      } else {
        scene(cr, x, y, tw, th, n, 4);
        if (n % 3 == 0) {
          cairo_arc(cr, x + tw / 2, y + th / 2, 8, 0, 2 * M_PI);
          setColor(cr, hex(0x000000), 0.35);
          cairo_fill(cr);
          setColor(cr, palette::kWhite);
          cairo_move_to(cr, x + tw / 2 - 2.5, y + th / 2 - 4.5);
          cairo_line_to(cr, x + tw / 2 + 4.5, y + th / 2);
          cairo_line_to(cr, x + tw / 2 - 2.5, y + th / 2 + 4.5);
          cairo_close_path(cr);
          cairo_fill(cr);
        }
      }
    }
  }
  // The cards come last and straddle the window's left and right edges, covering part of both.
  floatingCard(cr, 84, 192, -0.16, 1);
  floatingCard(cr, 568, 206, 0.13, 0);
  out.savePng(c, "skin/anima/2.png", kW, kH);
}

// Here y is the middle of the track and at a fraction from 0 to 1, which is not clamped: 0.62 of
// 170 puts the knob 105.4 from the left.
void slider(cairo_t* cr, double x, double y, double w, double at, Rgb c) {
  fillRounded(cr, x, y - 2, w, 4, 2, hex(0xE6E3F2));
  fillRounded(cr, x, y - 2, w * at, 4, 2, c);
  cairo_arc(cr, x + w * at, y, 6, 0, 2 * M_PI);
  setColor(cr, palette::kWhite);
  // Preserving the path lets the stroke below outline the same circle; a plain fill would leave it
  // nothing to draw.
  cairo_fill_preserve(cr);
  setColor(cr, c);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void toggle(cairo_t* cr, double x, double y, bool on) {
  fillRounded(cr, x, y, 26, 14, 7, on ? palette::kAccent : hex(0xD6D4E0));
  // Either position leaves 2 units between the knob, of radius 5, and the end of the 26-unit pill.
  cairo_arc(cr, on ? x + 19 : x + 7, y + 7, 5, 0, 2 * M_PI);
  setColor(cr, palette::kWhite);
  cairo_fill(cr);
}

void customiseSlide(ArtWriter& out) {
  ArtCanvas c(kW, kH, ArtCanvas::Kind::Opaque);
  cairo_t* cr = c.cr();
  backdrop(cr);
  enlarge(cr);
  appWindow(cr);
  // Preview of the picture being tuned.
  scene(cr, kWinX + 12, kWinY + 22, 176, 96, 2, 5);
  // Controls panel.
  const double px = kWinX + 206;
  const Rgb tones[] = {palette::kAccent, hex(0x38C6B0), hex(0xFF8A65)};
  const double at[] = {0.62, 0.35, 0.8};
  for (int i = 0; i < 3; ++i) {
    const double y = kWinY + 30 + i * 22;
    fillRounded(cr, px, y - 3, 44, 6, 3, hex(0xD9D7E4));
    slider(cr, px + 56, y, 170, at[i], tones[i]);
  }
  const double ty = kWinY + 96;
  fillRounded(cr, px, ty + 4, 34, 6, 3, hex(0xD9D7E4));
  toggle(cr, px + 40, ty, true);
  fillRounded(cr, px + 80, ty + 4, 30, 6, 3, hex(0xD9D7E4));
  toggle(cr, px + 116, ty, false);
  for (int i = 0; i < 4; ++i) {
    cairo_arc(cr, px + 170 + i * 16, ty + 7, 6, 0, 2 * M_PI);
    setColor(cr, kClipColours[i]);
    cairo_fill(cr);
  }
  // The ring marks the first swatch as chosen. Its inner edge at 7.75 clears the swatch's radius
  // of 6, and its outer edge at 9.25 stops short of the next swatch, which begins at 10.
  cairo_arc(cr, px + 170, ty + 7, 8.5, 0, 2 * M_PI);
  setColor(cr, palette::kAccent);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // A gear badge on the corner of the window.
  const double gx = kWinX + 4;
  const double gy = kWinY + kWinH - 18;
  softShadow(cr, gx - 16, gy - 16, 32, 32, 16, palette::kAccentDeep, 0.35, 4);
  cairo_arc(cr, gx, gy, 16, 0, 2 * M_PI);
  setColor(cr, palette::kAccent);
  cairo_fill(cr);
  setColor(cr, palette::kWhite);
  for (int t = 0; t < 8; ++t) {
    // Save and restore cover the transform but not the path, so the eight teeth, 45 degrees apart,
    // gather in one path for the fill after the loop.
    cairo_save(cr);
    cairo_translate(cr, gx, gy);
    cairo_rotate(cr, t * M_PI / 4);
    cairo_rectangle(cr, -2, -10, 4, 5);
    cairo_restore(cr);
  }
  cairo_fill(cr);
  // The disc overlaps the teeth, which start at radius 5, and joins them into one shape; the
  // smaller accent disc then forms the hole.
  cairo_arc(cr, gx, gy, 6.5, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_arc(cr, gx, gy, 2.8, 0, 2 * M_PI);
  setColor(cr, palette::kAccent);
  cairo_fill(cr);
  out.savePng(c, "skin/anima/3.png", kW, kH);
}

}  // namespace

void writeSlides(ArtWriter& out) {
  timelineSlide(out);
  librarySlide(out);
  customiseSlide(out);
}

}  // namespace skinart
