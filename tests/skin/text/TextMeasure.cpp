#include "TextMeasure.h"

#include <pango/pangocairo.h>

#include "TextMarkup.h"

namespace qm::skintest {
namespace {

struct FontSpec {
  const char* face;
  int pixels;
  bool bold;
  bool italic;
};

// Sizes are em heights in pixels, as the kit takes them.
constexpr FontSpec kMainWindowFonts[TextMeasure::kFontCount] = {
    {"Tahoma", 14, false, false},          {"Tahoma", 13, false, false},          {"Tahoma", 18, true, false},
    {"Tahoma", 12, false, false},          {"Tahoma", 13, false, false},          {"Tahoma", 13, false, true},
    {"Times New Roman", 14, false, false}, {"Tahoma", 14, false, false},          {"Tahoma", 10, false, false},
    {"Times New Roman", 10, false, false}, {"Tahoma", 18, false, false},          {"Tahoma", 14, false, false},
    {"Microsoft YaHei", 12, false, false}, {"Tahoma", 13, false, false},          {"Tahoma", 12, false, false},
    {"Tahoma", 12, false, true},           {"Tahoma", 13, false, false},          {"Microsoft YaHei", 20, false, false},
    {"Microsoft YaHei", 16, false, false}, {"Microsoft YaHei", 12, false, false}, {"Microsoft YaHei", 18, false, false},
};

// The installed families the window kit draws these Windows faces with, in
// its order, so fallback for other scripts picks the same fonts.
const char* installedFamilies(const std::string& face) {
  if (face == "Times New Roman") return "Liberation Serif, Noto Serif, DejaVu Serif, serif";
  if (face == "Microsoft YaHei") return "Noto Sans, Noto Sans CJK SC, sans-serif";
  return "Noto Sans, DejaVu Sans, sans-serif";
}

// The message box has two fonts, "Tahoma" 12 and 14: the same faces as main
// window fonts 3 and 11.
int mainIndex(int index, TextMeasure::FontList fonts) {
  if (fonts == TextMeasure::FontList::MessageBox) return index == 1 ? 11 : 3;
  return index;
}

PangoFontDescription* describe(int index) {
  if (index < 0 || index >= TextMeasure::kFontCount) index = 0;
  const FontSpec& spec = kMainWindowFonts[index];
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, installedFamilies(spec.face));
  pango_font_description_set_absolute_size(desc, spec.pixels * PANGO_SCALE);
  pango_font_description_set_weight(desc, spec.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, spec.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return desc;
}

}  // namespace

TextMeasure::TextMeasure(const std::string& pangoLanguage)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
      cr_(cairo_create(surface_)),
      fontMap_(pango_cairo_font_map_new()),
      context_(pango_font_map_create_context(fontMap_)) {
  pango_cairo_update_context(cr_, context_);
  pango_context_set_language(context_, pango_language_from_string(pangoLanguage.c_str()));
}

TextMeasure::~TextMeasure() {
  g_object_unref(context_);
  g_object_unref(fontMap_);
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

TextMetrics TextMeasure::measure(const std::string& markupText, int baseFont, int wrapWidth, FontList fonts) const {
  MarkupLayout visible = TextMarkup::layout(markupText);
  PangoLayout* layout = pango_layout_new(context_);
  PangoFontDescription* base = describe(mainIndex(baseFont, fonts));
  pango_layout_set_font_description(layout, base);
  pango_font_description_free(base);
  if (wrapWidth > 0) {
    pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  PangoAttrList* attrs = pango_attr_list_new();
  for (const MarkupSpan& span : visible.spans) {
    if (span.font >= 0) {
      PangoFontDescription* desc = describe(mainIndex(span.font, fonts));
      PangoAttribute* attr = pango_attr_font_desc_new(desc);
      pango_font_description_free(desc);
      attr->start_index = static_cast<guint>(span.start);
      attr->end_index = static_cast<guint>(span.end);
      pango_attr_list_insert(attrs, attr);
    }
    if (span.underline) {
      PangoAttribute* attr = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
      attr->start_index = static_cast<guint>(span.start);
      attr->end_index = static_cast<guint>(span.end);
      pango_attr_list_insert(attrs, attr);
    }
  }
  pango_layout_set_text(layout, visible.text.c_str(), static_cast<int>(visible.text.size()));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);

  TextMetrics metrics;
  pango_layout_get_pixel_size(layout, &metrics.width, &metrics.height);
  metrics.lines = pango_layout_get_line_count(layout);
  metrics.unknownGlyphs = pango_layout_get_unknown_glyphs_count(layout);
  g_object_unref(layout);
  return metrics;
}

}  // namespace qm::skintest

// Pango loads the fontconfig configuration and sorts font sets on threads of
// its own ("[pango] FcInit", "[pango] FcFontSetSort"), and fontconfig keeps its
// configuration for the life of the process. These libraries are not built
// with the sanitizers, so the thread checker cannot see their locking and the
// leak checker reports fontconfig's caches at exit. The patterns name only
// those libraries; our own code stays fully checked.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime looks the hook up by this name
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime looks the hook up by this name
extern "C" const char* __tsan_default_suppressions() {
  return "race:libfontconfig.so\n"
         "race:libharfbuzz.so\n"
         "race:libpango-1.0.so\n"
         "race:libpangoft2-1.0.so\n"
         "race:libpangocairo-1.0.so\n"
         "race:libglib-2.0.so\n"
         "race:libgobject-2.0.so\n";
}
