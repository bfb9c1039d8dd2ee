// Entry points of the painters; each writes its group of skin images.
#pragma once

#include <cairo.h>

#include <string>

#include "ArtWriter.h"

namespace skinart {

// The product mark: a violet tile with a play sign over a clip timeline,
// drawn into the square (x, y, size).
void paintLogo(cairo_t* cr, double x, double y, double size);

void writeLogos(ArtWriter& out);
// The logo as the program's icon, DIR/hicolor/<n>x<n>/apps/<name>.png.
void writeAppIcons(ArtWriter& out, const std::string& name);
void writePages(ArtWriter& out);
void writeControls(ArtWriter& out);
void writeIcons(ArtWriter& out);
void writeSlides(ArtWriter& out);
void writeSpinner(ArtWriter& out);
void writeScrollbar(ArtWriter& out);

}  // namespace skinart
