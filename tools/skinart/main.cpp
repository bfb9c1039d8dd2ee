// qm_skinart SKIN_FOLDER: paints every image of the skin package into the
// skin source folder (skin/skin/... and skin/scrollbar.bmp). The output is
// committed; a designer may replace any file by one of the same size.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <iostream>

#include "ArtWriter.h"
#include "Painters.h"
#include "platform/CommandLine.h"

namespace {

int paint(int argc, char** argv) {
  std::string folder;
  std::string iconName;
  {
    CLI::App app("Paints every image of the skin package into the skin source folder.", "qm_skinart");
    platform::cli::prepare(app,
                           "Exit status:\n"
                           "  0    every image written\n"
                           "  1    an image could not be written\n"
                           "  2    usage error");
    app.add_option("SKIN_FOLDER", folder, "the skin source folder (skin/), or the icon folder with --icons")
        ->required();
    app.add_option("--icons", iconName,
                   "write only the program's icon, SKIN_FOLDER/hicolor/<n>x<n>/apps/NAME.png in the usual sizes")
        ->type_name("NAME");
    if (const auto ended = platform::cli::parse(app, argc, argv)) return *ended;
  }
  skinart::ArtWriter out(folder);
  if (!iconName.empty()) {
    skinart::writeAppIcons(out, iconName);
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
    return out.failed() ? 1 : 0;
  }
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

}  // namespace

int main(int argc, char** argv) {
  return platform::cli::runGuarded("qm_skinart", paint, argc, argv);
}
