// Fuzz target for the layout reader: any bytes as a window layout and as a
// free tree, then a layout pass and a paint. Builds as a libFuzzer target
// (clang -fsanitize=fuzzer) or, with QM_FUZZ_STANDALONE, as a plain program
// that runs the files given on its command line (g++ builds, regression runs).
#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "uikit/core/Control.h"
#include "uikit/core/LayoutBuilder.h"
#include "uikit/core/UiLog.h"
#include "uikit/core/WindowCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    uikit::setLogSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  uikit::LayoutBuilder builder(nullptr);
  std::string error;
  auto tree = builder.buildTreeFromText(xml, error);
  uikit::WindowCore core(nullptr);
  if (builder.buildWindowFromText(xml, core, error)) {
    // Bound the surface: the size comes from the input.
    core.resize(std::clamp(core.attributes().size.cx, 0, 512), std::clamp(core.attributes().size.cy, 0, 512));
    core.layoutIfNeeded();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(s);
    core.paint(cr, uikit::Rect{0, 0, 64, 64});
    core.mouseMove(10, 10);
    core.mouseDown(10, 10);
    core.mouseUp(10, 10);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  return 0;
}
