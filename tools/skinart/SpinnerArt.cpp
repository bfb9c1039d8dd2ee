#include <cmath>

#include "ArtDraw.h"
#include "Painters.h"
#include "platform/Text.h"

namespace skinart {

namespace {

constexpr int kFrames = 21;  // the window shows bg00..bg20 and wraps
// The logo panel sits at (128, 96) and is 64 wide: the ring circles its centre.
constexpr double kCx = 160;
constexpr double kCy = 128;
constexpr double kRadius = 50;

void frame(ArtWriter& out, int index) {
  ArtCanvas c(320, 320, ArtCanvas::Kind::Transparent);
  cairo_t* cr = c.cr();
  cairo_set_line_width(cr, 4);
  cairo_arc(cr, kCx, kCy, kRadius, 0, 2 * M_PI);
  setColor(cr, palette::kTintStrong);
  cairo_stroke(cr);

  // The head turns one 21st of a circle per frame, so frame 20 runs into
  // frame 00 without a jump. The tail fades out over 150 degrees.
  const double head = -M_PI / 2 + 2 * M_PI * index / kFrames;
  const double tail = M_PI * 150.0 / 180.0;
  constexpr int kSteps = 30;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (int s = 0; s < kSteps; ++s) {
    const double a0 = head - tail * (s + 1) / kSteps;
    const double a1 = head - tail * s / kSteps + 0.01;
    const double fade = 1.0 - static_cast<double>(s) / kSteps;
    cairo_arc(cr, kCx, kCy, kRadius, a0, a1);
    setColor(cr, palette::kAccent, fade * fade);
    cairo_stroke(cr);
  }
  cairo_arc(cr, kCx + kRadius * std::cos(head), kCy + kRadius * std::sin(head), 4, 0, 2 * M_PI);
  setColor(cr, palette::kAccent);
  cairo_fill(cr);

  out.savePng(c, platform::formatText("skin/gif/bg%.2d.png", index), 320, 320);
}

}  // namespace

void writeSpinner(ArtWriter& out) {
  for (int i = 0; i < kFrames; ++i) frame(out, i);
}

}  // namespace skinart
