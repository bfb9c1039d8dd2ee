#include "uikit/core/TextPainter.h"

#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "uikit/core/FontTable.h"

namespace uikit {
namespace {

// A font's underline in Pango units: its position above the baseline
// (negative below it) and its thickness, as the font's tables give them.
// These are the values pango_font_get_metrics hands out, read without it:
// it also measures an average character width by shaping a sample text,
// which at the first frame loads and hints a few dozen glyphs per font.
struct Underline {
  int position = -PANGO_SCALE;
  int thickness = PANGO_SCALE;
};

Underline underlineOf(PangoFont* font, PangoLanguage* language) {
  Underline u;
  hb_font_t* hb = font ? pango_font_get_hb_font(font) : nullptr;
  if (hb == nullptr) {
    PangoFontMetrics* metrics = pango_font_get_metrics(font, language);
    u.position = pango_font_metrics_get_underline_position(metrics);
    u.thickness = pango_font_metrics_get_underline_thickness(metrics);
    pango_font_metrics_unref(metrics);
    return u;
  }
  // Pango scales its HarfBuzz font to the font's size in user units, so the
  // values need no conversion (pango_font_get_metrics halves them again on
  // a doubled screen, which put the line too close under the text).
  hb_position_t value = 0;
  if (hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_UNDERLINE_SIZE, &value) && value != 0) u.thickness = value;
  if (hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &value) && value != 0) u.position = value;
  return u;
}

void setColor(PangoAttrList* list, Color c, guint start, guint end) {
  PangoAttribute* a =
      pango_attr_foreground_new(static_cast<guint16>(((c >> 16) & 0xFF) * 257),
                                static_cast<guint16>(((c >> 8) & 0xFF) * 257), static_cast<guint16>((c & 0xFF) * 257));
  a->start_index = start;
  a->end_index = end;
  pango_attr_list_insert(list, a);
}

void insert(PangoAttrList* list, PangoAttribute* a, guint start, guint end) {
  a->start_index = start;
  a->end_index = end;
  pango_attr_list_insert(list, a);
}

bool rtlScript(GUnicodeScript script) {
  switch (script) {
    case G_UNICODE_SCRIPT_ARABIC:
    case G_UNICODE_SCRIPT_HEBREW:
    case G_UNICODE_SCRIPT_SYRIAC:
    case G_UNICODE_SCRIPT_THAANA:
    case G_UNICODE_SCRIPT_NKO:
    case G_UNICODE_SCRIPT_SAMARITAN:
    case G_UNICODE_SCRIPT_MANDAIC:
    case G_UNICODE_SCRIPT_ADLAM:
    case G_UNICODE_SCRIPT_HANIFI_ROHINGYA:
      return true;
    default:
      return false;
  }
}

// Languages written right to left, by primary subtag.
bool rtlLanguage(const std::string& tag) {
  const std::string primary = tag.substr(0, tag.find_first_of("-_"));
  for (const char* l : {"ar", "he", "iw", "fa", "ur", "ps", "yi", "dv", "ug", "ckb", "sd"}) {
    if (primary == l) return true;
  }
  return false;
}

// The direction a text reads in. In a right-to-left interface every text that
// holds right-to-left letters reads right to left, even when it starts with a
// Latin product name; otherwise the first letter decides, so a path or a
// Latin-only text stays left to right everywhere.
PangoDirection textDirection(const std::string& text, bool rtlInterface) {
  PangoDirection first = PANGO_DIRECTION_NEUTRAL;
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar ch = g_utf8_get_char_validated(p, -1);
    if (ch == static_cast<gunichar>(-1) || ch == static_cast<gunichar>(-2)) break;
    if (!g_unichar_isalpha(ch)) continue;
    const bool rtl = rtlScript(g_unichar_get_script(ch));
    if (rtl && rtlInterface) return PANGO_DIRECTION_RTL;
    if (first == PANGO_DIRECTION_NEUTRAL) {
      first = rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
      if (!rtlInterface) break;
    }
  }
  return first == PANGO_DIRECTION_RTL ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
}

void setSourceColor(cairo_t* cr, Color c) {
  const double alpha = (c >> 24) ? ((c >> 24) & 0xFF) / 255.0 : 1.0;
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, alpha);
}

// Puts a right-to-left mark in front of every paragraph that holds
// right-to-left letters but starts with a left-to-right one, moving the runs
// and links behind it along.
void markRightToLeftParagraphs(MarkupText& mt) {
  static const std::string kMark = "\u200F";
  std::vector<std::size_t> marks;
  std::size_t start = 0;
  const std::string& t = mt.text;
  while (start <= t.size()) {
    std::size_t end = start;
    while (end < t.size() && t[end] != '\n' && t[end] != '\r') ++end;
    const std::string paragraph = t.substr(start, end - start);
    if (textDirection(paragraph, true) == PANGO_DIRECTION_RTL && textDirection(paragraph, false) == PANGO_DIRECTION_LTR)
      marks.push_back(start);
    if (end >= t.size()) break;
    start = end + 1;
  }
  for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
    const std::size_t at = *it;
    mt.text.insert(at, kMark);
    auto shift = [&](std::size_t& s, std::size_t& e) {
      if (s >= at) {
        s += kMark.size();
        e += kMark.size();
      } else if (e > at) {
        e += kMark.size();
      }
    };
    for (MarkupRun& r : mt.runs) shift(r.start, r.end);
    for (MarkupLink& l : mt.links) shift(l.start, l.end);
  }
}

}  // namespace

Color TextPainter::runColor(const MarkupRun& run, const TextStyle& style) {
  // The innermost instruction wins: a colour written inside the link beats
  // the window's link colours; a link inside a coloured text takes them.
  if (run.link >= 0 && !run.linkOwnColor) {
    return run.link == style.hoverLink ? style.linkHoverColor : style.linkColor;
  }
  return run.color;
}

std::vector<TextPainter::UnderlineSpan> TextPainter::underlineSpans(const FontTable& fonts, const MarkupText& mt,
                                                                    const TextStyle& style) {
  // Cut the text where any run starts or ends; each piece is either one run
  // or unstyled text in the control's font.
  std::vector<std::size_t> cuts{0, mt.text.size()};
  for (const MarkupRun& run : mt.runs) {
    cuts.push_back(run.start);
    cuts.push_back(run.end);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  const bool whole = fonts.spec(style.font).underline;
  std::vector<UnderlineSpan> spans;
  std::size_t r = 0;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const std::size_t a = cuts[i], b = cuts[i + 1];
    while (r < mt.runs.size() && mt.runs[r].end <= a) ++r;
    const MarkupRun* run = r < mt.runs.size() && mt.runs[r].start <= a ? &mt.runs[r] : nullptr;
    const bool underline = whole || (run && (run->underline || (run->font >= 0 && fonts.spec(run->font).underline)));
    if (!underline) continue;
    const Color c = run ? runColor(*run, style) : 0;
    if (!spans.empty() && spans.back().end == a && spans.back().color == c) {
      spans.back().end = b;
    } else {
      spans.push_back({a, b, c});
    }
  }
  return spans;
}

void TextPainter::drawUnderlines(cairo_t* cr, PangoLayout* layout, const std::vector<UnderlineSpan>& spans,
                                 const TextStyle& style, double x, double y, double bottom) {
  if (spans.empty()) return;
  PangoLanguage* language = pango_context_get_language(pango_layout_get_context(layout));
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    if (!run) continue;  // the end of a line
    const PangoItem* item = run->item;
    const auto runStart = static_cast<std::size_t>(item->offset);
    const auto runEnd = runStart + static_cast<std::size_t>(item->length);
    // The underline of the font that drew the run (a fallback CJK face has
    // its own), moved up when the control's bottom edge would cut it.
    const Underline underline = underlineOf(item->analysis.font, language);
    const double position = underline.position / double(PANGO_SCALE);
    const double thickness = std::max(1.0, std::round(underline.thickness / double(PANGO_SCALE)));
    const double baseline = y + pango_layout_iter_get_baseline(it) / double(PANGO_SCALE);
    const double top = std::min(std::round(baseline - position), bottom - thickness);
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    for (const UnderlineSpan& span : spans) {
      const std::size_t a = std::max(span.start, runStart), b = std::min(span.end, runEnd);
      if (a >= b) continue;
      int* ranges = nullptr;
      int n = 0;
      pango_layout_line_get_x_ranges(line, static_cast<int>(a), static_cast<int>(b), &ranges, &n);
      setSourceColor(cr, span.color ? span.color : style.color);
      for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
        const double x0 = x + ranges[2 * k] / double(PANGO_SCALE), x1 = x + ranges[2 * k + 1] / double(PANGO_SCALE);
        cairo_rectangle(cr, std::round(x0), top, std::round(x1) - std::round(x0), thickness);
      }
      cairo_fill(cr);
      g_free(ranges);
    }
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
}

cairo_t* TextPainter::measureContext() {
  static thread_local cairo_t* cr = [] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* c = cairo_create(s);
    cairo_surface_destroy(s);
    return c;
  }();
  return cr;
}

PangoLayout* TextPainter::makeLayout(cairo_t* cr, const FontTable& fonts, const std::string& text,
                                     const TextStyle& style, int width, MarkupText* parsed,
                                     std::vector<UnderlineSpan>* underlines) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoContext* ctx = pango_layout_get_context(layout);
  if (!style.language.empty()) {
    pango_context_set_language(ctx, pango_language_from_string(style.language.c_str()));
    pango_layout_context_changed(layout);
  }
  pango_layout_set_font_description(layout, fonts.description(style.font));
  PangoAttrList* attrs = pango_attr_list_new();
  MarkupText local;
  MarkupText& mt = parsed ? *parsed : local;
  if (style.markup) {
    mt = Markup::parse(text);
  } else {
    mt = MarkupText{text, {}, {}};
  }
  const bool rtlInterface = rtlLanguage(style.language);
  // A text that wraps onto several lines (or says it holds paragraphs) is
  // made of paragraphs, and each
  // reads in its own direction: a right-to-left one lines up against the
  // right edge (Pango's automatic direction swaps left and right alignment
  // for it). A right-to-left interface reads a paragraph that holds
  // right-to-left letters right to left even when it starts with a Latin
  // name; a mark in front of it says so.
  if (style.wrap && rtlInterface) markRightToLeftParagraphs(mt);
  if (underlines) {
    *underlines = underlineSpans(fonts, mt, style);
  } else if (fonts.spec(style.font).underline) {
    insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), 0, G_MAXUINT);
  }
  for (const MarkupRun& run : mt.runs) {
    auto s = static_cast<guint>(run.start), e = static_cast<guint>(run.end);
    if (run.font >= 0) {
      insert(attrs, pango_attr_font_desc_new(fonts.description(run.font)), s, e);
      if (!underlines && fonts.spec(run.font).underline) {
        insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), s, e);
      }
    }
    if (Color c = runColor(run, style)) setColor(attrs, c, s, e);
    if (run.underline && !underlines) insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), s, e);
    if (run.bold) insert(attrs, pango_attr_weight_new(PANGO_WEIGHT_BOLD), s, e);
    if (run.italic) insert(attrs, pango_attr_style_new(PANGO_STYLE_ITALIC), s, e);
  }
  pango_layout_set_text(layout, mt.text.c_str(), static_cast<int>(mt.text.size()));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  if (width > 0) pango_layout_set_width(layout, width * PANGO_SCALE);
  if (style.wrap) {
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  } else if (style.ellipsis) {
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  }
  if (!style.wrap) pango_layout_set_single_paragraph_mode(layout, !style.markup);
  pango_layout_set_alignment(layout, style.align == 1   ? PANGO_ALIGN_CENTER
                                     : style.align == 2 ? PANGO_ALIGN_RIGHT
                                                        : PANGO_ALIGN_LEFT);
  pango_context_set_base_dir(ctx, PANGO_DIRECTION_LTR);
  pango_layout_set_auto_dir(layout, TRUE);
  pango_layout_context_changed(layout);
  if (!style.wrap || (!style.paragraphs && pango_layout_get_line_count(layout) <= 1)) {
    // One line sits where the layout puts it, next to what it belongs to
    // (layouts are not mirrored): its direction is fixed, which keeps its
    // alignment where it is.
    pango_context_set_base_dir(ctx, textDirection(mt.text, rtlInterface));
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_context_changed(layout);
  }
  return layout;
}

int TextPainter::yOffset(PangoLayout* layout, const TextStyle& style, const Rect& rc) {
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  if (style.valign == 1) return rc.top + (rc.height() - h) / 2;
  if (style.valign == 2) return rc.bottom - h;
  return rc.top;
}

int TextPainter::draw(cairo_t* cr, const FontTable& fonts, const std::string& text, const TextStyle& style,
                      const Rect& rc) {
  if (text.empty() || rc.width() <= 0) return 0;
  std::vector<UnderlineSpan> underlines;
  PangoLayout* layout = makeLayout(cr, fonts, text, style, rc.width(), nullptr, &underlines);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  cairo_save(cr);
  cairo_rectangle(cr, rc.left, rc.top, rc.width(), rc.height());
  cairo_clip(cr);
  Color c = style.color;
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                        ((c >> 24) & 0xFF) / 255.0);
  const int top = yOffset(layout, style, rc);
  cairo_move_to(cr, rc.left, top);
  pango_cairo_show_layout(cr, layout);
  drawUnderlines(cr, layout, underlines, style, rc.left, top, rc.bottom);
  cairo_restore(cr);
  g_object_unref(layout);
  return h;
}

int TextPainter::linkAt(const FontTable& fonts, const std::string& text, const TextStyle& style, const Rect& rc, int x,
                        int y) {
  if (!style.markup || text.empty()) return -1;
  MarkupText mt;
  PangoLayout* layout = makeLayout(measureContext(), fonts, text, style, rc.width(), &mt);
  int index = -1, trailing = 0;
  int found = -1;
  const int lx = (x - rc.left) * PANGO_SCALE;
  const int ly = (y - yOffset(layout, style, rc)) * PANGO_SCALE;
  if (pango_layout_xy_to_index(layout, lx, ly, &index, &trailing)) {
    for (size_t i = 0; i < mt.links.size(); ++i) {
      if (static_cast<size_t>(index) >= mt.links[i].start && static_cast<size_t>(index) < mt.links[i].end) {
        found = static_cast<int>(i);
      }
    }
  }
  g_object_unref(layout);
  return found;
}

Rect TextPainter::textBounds(const FontTable& fonts, const std::string& text, const TextStyle& style, const Rect& rc) {
  if (text.empty() || rc.width() <= 0) return {};
  PangoLayout* layout = makeLayout(measureContext(), fonts, text, style, rc.width());
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  const int top = yOffset(layout, style, rc);
  g_object_unref(layout);
  return Rect{rc.left + logical.x, top + logical.y, rc.left + logical.x + logical.width,
              top + logical.y + logical.height}
      .intersected(rc);
}

std::vector<Rect> TextPainter::linkRects(const FontTable& fonts, const std::string& text, const TextStyle& style,
                                         const Rect& rc, int index) {
  std::vector<Rect> out;
  if (!style.markup || text.empty() || index < 0) return out;
  MarkupText mt;
  PangoLayout* layout = makeLayout(measureContext(), fonts, text, style, rc.width(), &mt);
  if (static_cast<std::size_t>(index) < mt.links.size()) {
    const MarkupLink& link = mt.links[static_cast<std::size_t>(index)];
    const int top = yOffset(layout, style, rc);
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      int* ranges = nullptr;
      int n = 0;
      pango_layout_line_get_x_ranges(line, static_cast<int>(link.start), static_cast<int>(link.end), &ranges, &n);
      for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
        const Rect r{rc.left + PANGO_PIXELS_FLOOR(ranges[2 * k]), top + PANGO_PIXELS_FLOOR(logical.y),
                     rc.left + PANGO_PIXELS_CEIL(ranges[2 * k + 1]),
                     top + PANGO_PIXELS_CEIL(logical.y + logical.height)};
        const Rect clipped = r.intersected(rc);
        if (!clipped.empty()) out.push_back(clipped);
      }
      g_free(ranges);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
  }
  g_object_unref(layout);
  return out;
}

int TextPainter::unknownGlyphs(const FontTable& fonts, const std::string& text, const TextStyle& style, int width) {
  PangoLayout* layout = makeLayout(measureContext(), fonts, text, style, width);
  int n = pango_layout_get_unknown_glyphs_count(layout);
  g_object_unref(layout);
  return n;
}

}  // namespace uikit
