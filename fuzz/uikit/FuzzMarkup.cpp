// Fuzz target for the text markup parser and its Pango layout. See
// FuzzLayoutReader.cpp for the two ways it builds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "uikit/core/FontTable.h"
#include "uikit/core/Markup.h"
#include "uikit/core/TextPainter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  uikit::MarkupText mt = uikit::Markup::parse(text);
  // Runs and links must stay inside the text and in order.
  size_t last = 0;
  for (const auto& r : mt.runs) {
    if (r.start < last || r.end < r.start || r.end > mt.text.size()) __builtin_trap();
    last = r.end;
  }
  for (const auto& l : mt.links) {
    if (l.end < l.start || l.end > mt.text.size()) __builtin_trap();
  }
  static uikit::FontTable fonts;
  uikit::TextStyle style;
  style.markup = true;
  style.wrap = true;
  if (size < 4096) uikit::TextPainter::unknownGlyphs(fonts, text, style, 200);
  return 0;
}
