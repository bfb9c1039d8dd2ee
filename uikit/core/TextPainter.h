// Lays out and draws control texts with Pango: plain or markup, one line or
// wrapped, aligned inside a rectangle; finds the link under a point.
//
// Threads: GUI thread (uses the thread's Pango font map).
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <string>
#include <vector>

#include "uikit/core/Geometry.h"
#include "uikit/core/Markup.h"

namespace uikit {

class FontTable;

struct TextStyle {
  int font = -1;
  Color color = 0xFF000000u;
  Color linkColor = 0xFF0000FFu;
  Color linkHoverColor = 0xFFD3215Fu;
  int hoverLink = -1;
  int align = 0;   // 0 left, 1 centre, 2 right
  int valign = 1;  // 0 top, 1 centre, 2 bottom
  bool markup = false;
  bool wrap = false;
  // A text of paragraphs (a message, a licence): its right-to-left
  // paragraphs line up on the right even when they take one line.
  bool paragraphs = false;
  bool ellipsis = false;
  std::string language;  // BCP 47 tag for the Pango context ("ja", "zh-cn", "ar")
};

class TextPainter {
 public:
  // A 1 x 1 drawing context for measuring and hit tests outside painting;
  // one per thread, kept for the thread's life.
  static cairo_t* measureContext();
  // Underlined byte range of a laid-out text and its colour (0: the text's).
  struct UnderlineSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    Color color = 0;
  };
  // A new layout (caller unrefs) for `text` in a box `width` wide; with
  // markup, `parsed` receives the runs (for link hit-testing). Given
  // `underlines`, underlines are left out of the layout and listed there,
  // for drawUnderlines.
  static PangoLayout* makeLayout(cairo_t* cr, const FontTable& fonts, const std::string& text, const TextStyle& style,
                                 int width, MarkupText* parsed = nullptr,
                                 std::vector<UnderlineSpan>* underlines = nullptr);
  // Draws into rc; returns the layout's height in pixels.
  static int draw(cairo_t* cr, const FontTable& fonts, const std::string& text, const TextStyle& style, const Rect& rc);
  // The box the whole text covers when drawn into rc (inside rc).
  static Rect textBounds(const FontTable& fonts, const std::string& text, const TextStyle& style, const Rect& rc);
  // The boxes (one per line) that link `index` of a text drawn into rc covers.
  static std::vector<Rect> linkRects(const FontTable& fonts, const std::string& text, const TextStyle& style,
                                     const Rect& rc, int index);
  // Index of the link under (x, y) for a text drawn into rc, or -1.
  static int linkAt(const FontTable& fonts, const std::string& text, const TextStyle& style, const Rect& rc, int x,
                    int y);
  // Unknown glyphs of a text as laid out (0 = every character has a glyph).
  static int unknownGlyphs(const FontTable& fonts, const std::string& text, const TextStyle& style, int width);

 private:
  static int yOffset(PangoLayout* layout, const TextStyle& style, const Rect& rc);
  // The colour a markup run is drawn in (0: the control's text colour).
  static Color runColor(const MarkupRun& run, const TextStyle& style);
  static std::vector<UnderlineSpan> underlineSpans(const FontTable& fonts, const MarkupText& mt,
                                                   const TextStyle& style);
  // Draws the underlines of a layout shown at (x, y), never below `bottom`:
  // Pango would put them at the font's place, which a tall CJK line box
  // pushes below a short row, where the control's clip removes them.
  static void drawUnderlines(cairo_t* cr, PangoLayout* layout, const std::vector<UnderlineSpan>& spans,
                             const TextStyle& style, double x, double y, double bottom);
};

}  // namespace uikit
