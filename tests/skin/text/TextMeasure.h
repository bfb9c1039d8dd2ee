#pragma once
// Lays out a marked-up text with Pango in the main window's fonts, in one
// language, the way a rich-text control of the skin shows it: how large it
// gets at a given wrap width and how many characters no installed font has.
// One thread only (Pango contexts are not shared between threads).

#include <cairo.h>
#include <pango/pango.h>

#include <string>

namespace qm::skintest {

struct TextMetrics {
  int width = 0;   // pixels
  int height = 0;  // pixels
  int lines = 0;
  int unknownGlyphs = 0;
};

class TextMeasure {
 public:
  // The main window's font list, by index; "Times New Roman" 14 is index 6.
  static constexpr int kLicenceFont = 6;
  static constexpr int kFontCount = 21;

  explicit TextMeasure(const std::string& pangoLanguage);
  ~TextMeasure();
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;

  // Whose font list {f n} and the control's font index refer to.
  enum class FontList { MainWindow, MessageBox };

  // baseFont: the control's font index; wrapWidth: pixels, or -1 for no wrapping.
  TextMetrics measure(const std::string& markupText, int baseFont, int wrapWidth,
                      FontList fonts = FontList::MainWindow) const;

 private:
  // Layouts take their font options from a Cairo image surface, as the kit's
  // painter makes them, so metrics hinting is the same. An own font map
  // (rather than the per-thread default) is released with this object, which
  // keeps leak checkers quiet about font caches.
  cairo_surface_t* surface_;
  cairo_t* cr_;
  PangoFontMap* fontMap_;
  PangoContext* context_;
};

}  // namespace qm::skintest
