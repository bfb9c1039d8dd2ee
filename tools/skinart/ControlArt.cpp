/*
 * Paints the window's controls as PNG files: buttons, checkboxes, language list, dots and progress
 * bar. writeControls calls one painter per control, and each makes its own canvas, draws on it and
 * hands it to the shared writer with the designed size. Buttons are strips of four equal cells,
 * one per state, laid side by side. Results of single saves are not looked at here; the writer
 * remembers a failure.
 */
#include <cmath>

#include "ArtDraw.h"
#include "Painters.h"

namespace skinart {

namespace {

// The order is part of the image layout: the value is the cell's column in a strip and also the
// index into the fills, looks and glyph tables. Reordering the states means changing those tables
// and whatever reads the strips.
enum State { kNormal, kHot, kPushed, kDisabled };
constexpr State kStates[] = {kNormal, kHot, kPushed, kDisabled};

// Filled violet button (white text on it), one state in the cell at x.
void primaryCell(cairo_t* cr, double x, double w, double h, double radius, State s) {
  const Rgb fills[] = {palette::kAccent, palette::kAccentHot, palette::kAccentDown, palette::kAccentOff};
  const double inset = 1;
  if (s == kNormal || s == kHot) {
    // Drawn before the face, which covers its middle. The box is narrowed so that the widest
    // outline, 2 pixels out, spans x + 1 to x + w - 1 and does not spill sideways into the
    // neighbouring cell. Pressed and disabled buttons get no shadow and so look flat.
    softShadow(cr, x + inset + 2, inset + 1, w - 2 * inset - 4, h - 2 * inset - 1, radius, palette::kAccentDeep,
               s == kHot ? 0.30 : 0.18, 2);
  }
  roundedRect(cr, x + inset, inset, w - 2 * inset, h - 2 * inset, radius);
  const Rgb f = fills[s];
  if (s == kDisabled) {
    setColor(cr, f);
    cairo_fill(cr);
    return;
  }
  // A slight top-to-bottom fall gives the face a little body; pressed is flat and darker.
  const Rgb top = s == kPushed ? f : Rgb{std::min(1.0, f.r + 0.04), std::min(1.0, f.g + 0.04), std::min(1.0, f.b)};
  // Red and green are raised by 0.04 at the top, blue is only capped: the normal face starts at
  // red 0.554 and falls to 0.514. When pressed, both ends are the same colour.
  fillVertical(cr, inset, top, h - inset, f);
}

// Outlined button on light panels (dark text on it).
void secondaryCell(cairo_t* cr, double x, double w, double h, double radius, State s) {
  struct Look {
    Rgb fill;
    Rgb border;
  };
  // Disabled text is white everywhere in this window, so the disabled face is a mid grey.
  const Look looks[] = {{palette::kWhite, palette::kBorder},
                        {palette::kTint, palette::kAccent},
                        {palette::kTintStrong, palette::kAccentDown},
                        {hex(0xCFCFCF), hex(0xCFCFCF)}};
  const Look& l = looks[s];
  // The half-pixel offset centres the 1-pixel border on whole pixels. On whole coordinates it
  // would straddle two rows and look blurred.
  roundedRect(cr, x + 0.5, 0.5, w - 1, h - 1, radius);
  setColor(cr, l.fill);
  // Keeps the path, so the border is stroked along exactly the shape just filled.
  cairo_fill_preserve(cr);
  setColor(cr, l.border);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Cell s starts at s * cellW, so a 200 by 40 button becomes an 800 by 40 image with the pushed
// face at x = 400. The canvas is transparent, which leaves the corners outside the rounded shape
// clear.
void writeStrip(ArtWriter& out, const char* path, int cellW, int cellH, double radius, bool primary) {
  ArtCanvas c(cellW * 4, cellH, ArtCanvas::Kind::Transparent);
  for (State s : kStates) {
    if (primary) {
      primaryCell(c.cr(), s * cellW, cellW, cellH, radius, s);
    } else {
      secondaryCell(c.cr(), s * cellW, cellW, cellH, radius, s);
    }
  }
  out.savePng(c, path, cellW * 4, cellH);
}

// Title-bar buttons: a round hover disc behind a thin glyph.
void titleButton(ArtWriter& out, const char* path, bool close) {
  ArtCanvas c(80, 20, ArtCanvas::Kind::Transparent);
  cairo_t* cr = c.cr();
  for (State s : kStates) {
    const double x = s * 20;
    if (s == kHot || s == kPushed) {
      // Radius 9.5 in a 20-pixel cell leaves half a pixel on each side, so the discs of
      // neighbouring states do not touch. The path is empty here because the previous round ended
      // with a stroke; a leftover point would be joined to the arc by a line.
      cairo_arc(cr, x + 10, 10, 9.5, 0, 2 * M_PI);
      setColor(cr, s == kHot ? palette::kTintStrong : hex(0xC6BCFF));
      cairo_fill(cr);
    }
    const Rgb glyph[] = {hex(0x6E6E6E), palette::kAccentDown, palette::kAccentDeep, hex(0xC8C8C8)};
    setColor(cr, glyph[s]);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (close) {
      cairo_move_to(cr, x + 6.5, 6.5);
      cairo_line_to(cr, x + 13.5, 13.5);
      cairo_move_to(cr, x + 13.5, 6.5);
      cairo_line_to(cr, x + 6.5, 13.5);
    } else {
      cairo_move_to(cr, x + 6, 10.5);
      cairo_line_to(cr, x + 14, 10.5);
    }
    cairo_stroke(cr);
  }
  out.savePng(c, path, 80, 20);
}

// Both boxes cover pixels 2 to 18: the empty one is a 15-pixel path at 2.5 plus half its border on
// each side, the ticked one a plain 16-pixel fill. Keep them equal, or the box would jump when
// toggled.
void writeCheckboxes(ArtWriter& out) {
  {
    ArtCanvas c(20, 20, ArtCanvas::Kind::Transparent);
    roundedRect(c.cr(), 2.5, 2.5, 15, 15, 3);
    setColor(c.cr(), palette::kWhite);
    cairo_fill_preserve(c.cr());
    setColor(c.cr(), hex(0xB4B4B4));
    cairo_set_line_width(c.cr(), 1);
    cairo_stroke(c.cr());
    out.savePng(c, "skin/checkbox_h.png", 20, 20);
  }
  {
    ArtCanvas c(20, 20, ArtCanvas::Kind::Transparent);
    cairo_t* cr = c.cr();
    fillRounded(cr, 2, 2, 16, 16, 3.5, palette::kAccent);
    setColor(cr, palette::kWhite);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 6, 10.2);
    cairo_line_to(cr, 8.8, 13);
    cairo_line_to(cr, 14.2, 7.2);
    cairo_stroke(cr);
    out.savePng(c, "skin/checkbox_p.png", 20, 20);
  }
}

// The language list: white field; the chevron lives in the right 28 pixels,
// which the layout keeps unstretched.
void combo(ArtWriter& out, const char* path, bool over) {
  ArtCanvas c(300, 28, ArtCanvas::Kind::Transparent);
  cairo_t* cr = c.cr();
  roundedRect(cr, 0.5, 0.5, 299, 27, 2);
  setColor(cr, over ? palette::kTint : palette::kWhite);
  cairo_fill_preserve(cr);
  setColor(cr, over ? palette::kAccent : palette::kBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The divider sits at 272.5, so its 1-pixel line fills column 272, the first of the right-hand
  // 28. It still uses the line width set for the border.
  cairo_move_to(cr, 300 - 28 + 0.5, 6);
  cairo_line_to(cr, 300 - 28 + 0.5, 22);
  setColor(cr, over ? palette::kTintStrong : palette::kLine);
  cairo_stroke(cr);
  setColor(cr, over ? palette::kAccent : hex(0x777777));
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The chevron is centred on x = 286, the middle of the span from 272 to 300.
  cairo_move_to(cr, 281.5, 12);
  cairo_line_to(cr, 286, 16.5);
  cairo_line_to(cr, 290.5, 12);
  cairo_stroke(cr);
  out.savePng(c, path, 300, 28);
}

void dots(ArtWriter& out) {
  {
    ArtCanvas c(6, 6, ArtCanvas::Kind::Transparent);
    cairo_arc(c.cr(), 3, 3, 2.6, 0, 2 * M_PI);
    setColor(c.cr(), hex(0xC9C5DD));
    cairo_fill(c.cr());
    out.savePng(c, "skin/OptionNormal.png", 6, 6);
  }
  {
    ArtCanvas c(6, 6, ArtCanvas::Kind::Transparent);
    // Radius 3 reaches the canvas edges, while the normal dot stops at 2.6, so the selected one
    // looks slightly larger although both images are 6 by 6.
    cairo_arc(c.cr(), 3, 3, 3, 0, 2 * M_PI);
    setColor(c.cr(), palette::kAccent);
    cairo_fill(c.cr());
    out.savePng(c, "skin/OptionSelected.png", 6, 6);
  }
}

// The fill is cut from (1,1)-(149,6) and stretched, so it must look the same
// at every x: the colour varies only from top to bottom.
void progress(ArtWriter& out) {
  {
    ArtCanvas c(590, 6, ArtCanvas::Kind::Transparent);
    // Radius 3 is half the height, which gives the track half-round ends.
    roundedRect(c.cr(), 0, 0, 590, 6, 3);
    setColor(c.cr(), hex(0xECE9F8));
    cairo_fill(c.cr());
    out.savePng(c, "skin/bkprogress.png", 590, 6);
  }
  {
    ArtCanvas c(590, 6, ArtCanvas::Kind::Transparent);
    // A plain rectangle, unlike the track: rounded corners would vary along x and be distorted by
    // the stretching.
    cairo_rectangle(c.cr(), 0, 0, 590, 6);
    fillVertical(c.cr(), 0, palette::kAccentHot, 6, palette::kAccentDown);
    out.savePng(c, "skin/progress.png", 590, 6);
  }
}

}  // namespace

void writeControls(ArtWriter& out) {
  titleButton(out, "skin/button_min.png", false);
  titleButton(out, "skin/button_close.png", true);
  // The face is inset by 1 pixel, leaving a height of 38, so the radius of 20 is cut to 19 and the
  // button becomes a pill. The 28-pixel buttons keep their radius of 4.
  writeStrip(out, "skin/btn_install.png", 200, 40, 20, true);
  writeStrip(out, "skin/btn_start_now.png", 200, 40, 20, true);
  writeStrip(out, "skin/btn_yes.png", 110, 28, 4, true);
  writeStrip(out, "skin/btn_browse.png", 110, 28, 4, false);
  writeStrip(out, "skin/btn_min.png", 110, 28, 4, false);
  writeStrip(out, "skin/btn_no.png", 110, 28, 4, false);
  writeCheckboxes(out);
  combo(out, "skin/Combo_nor.png", false);
  combo(out, "skin/combo_over.png", true);
  dots(out);
  progress(out);
}

}  // namespace skinart
