// qm_skinart SKIN_FOLDER: paints every image of the skin package into the
// skin source folder (skin/skin/... and skin/scrollbar.bmp). The output is
// committed; a designer may replace any file by one of the same size.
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
  return out.failed() ? 1 : 0;
}
