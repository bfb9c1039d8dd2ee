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

void HeadlessWindow::show(bool visible, bool) {
  shown_ = visible;
}

cairo_surface_t* HeadlessWindow::render() {
  // Cleared before painting, so an invalidate() made during the paint stays recorded.
  dirty_ = Rect{};
  return client_.core().paintImage(scale_);
}

}  // namespace uikit
