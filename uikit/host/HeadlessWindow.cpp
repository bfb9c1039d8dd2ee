#include "uikit/host/HeadlessWindow.h"

#include "uikit/core/WindowCore.h"

namespace uikit {

HeadlessWindow::HeadlessWindow(IHostWindowClient& client, std::string title, int width, int height)
    : client_(client), title_(std::move(title)), frame_{0, 0, width, height} {}

void HeadlessWindow::resize(int width, int height) {
  frame_.right = frame_.left + width;
  frame_.bottom = frame_.top + height;
  client_.hostResized(width, height);
}

void HeadlessWindow::move(int x, int y) {
  frame_ = Rect{x, y, x + frame_.width(), y + frame_.height()};
}

void HeadlessWindow::show(bool visible, bool) { shown_ = visible; }

cairo_surface_t* HeadlessWindow::render() {
  WindowCore& core = client_.core();
  const Size size = core.size();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.cx * scale_, size.cy * scale_);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, scale_, scale_);
  core.paint(cr, Rect{0, 0, size.cx, size.cy});
  cairo_destroy(cr);
  cairo_surface_flush(s);
  dirty_ = Rect{};
  return s;
}

}  // namespace uikit
