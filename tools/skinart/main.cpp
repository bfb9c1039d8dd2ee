// qm_skinart SKIN_FOLDER: paints every image of the skin package into the
// skin source folder (skin/skin/... and skin/scrollbar.bmp). The output is
// committed; a designer may replace any file by one of the same size.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <iostream>

#include "ArtWriter.h"
#include "Painters.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qm_skinart SKIN_FOLDER\n";
    return 2;
  }
  skinart::ArtWriter out(argv[1]);
  skinart::writeLogos(out);
  skinart::writePages(out);
  skinart::writeControls(out);
  skinart::writeIcons(out);
  skinart::writeSlides(out);
  skinart::writeSpinner(out);
  skinart::writeScrollbar(out);
  std::cout << "skinart: " << out.filesWritten() << " files, " << out.bytesWritten() << " bytes\n";
  // Drop the font and surface caches so leak checkers see a clean exit.
  pango_cairo_font_map_set_default(nullptr);
  cairo_debug_reset_static_data();
  FcFini();
  return out.failed() ? 1 : 0;
}
