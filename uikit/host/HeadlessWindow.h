// A window of the headless host: remembers its geometry and state and paints
// its core into an image on request.
// Threads: GUI thread only.
#pragma once

#include <cairo.h>

#include <string>

#include "uikit/host/Host.h"

namespace uikit {

class HeadlessWindow : public IHostWindow {
 public:
  HeadlessWindow(IHostWindowClient& client, std::string title, int width, int height);

  void setTitle(const std::string& title) override { title_ = title; }
  void resize(int width, int height) override;
  void move(int x, int y) override;
  Rect frameRect() const override { return frame_; }
  void show(bool visible, bool focus) override;
  bool isShown() const override { return shown_; }
  void raise() override { raised_ = true; }
  void minimize() override { shown_ = false; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  bool isEnabled() const override { return enabled_; }
  void setModal(bool modal) override { modal_ = modal; }
  void setIcon(cairo_surface_t* image) override {
    iconSize_ = image ? Size{cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)} : Size{};
  }
  void invalidate(const Rect& rc) override { dirty_ = dirty_.united(rc); }
  int scale() const override { return scale_; }
  std::uintptr_t nativeId() const override { return 0; }
  void showTooltip(const std::string& text, int x, int y) override {
    tooltipText_ = text;
    tooltipX_ = x;
    tooltipY_ = y;
  }

  void setAccessibleInfo(const std::string& name, const std::string& description, bool alert) override {
    accessName_ = name;
    accessDescription_ = description;
    alert_ = alert;
  }

  bool isModal() const { return modal_; }
  // What a reader would hear for the window itself.
  const std::string& accessibleName() const { return accessName_; }
  const std::string& accessibleDescription() const { return accessDescription_; }
  bool isAlert() const { return alert_; }
  // The icon's size in pixels (0 × 0: none).
  Size iconSize() const { return iconSize_; }
  bool wasRaised() const { return raised_; }
  const std::string& title() const { return title_; }
  const Rect& dirty() const { return dirty_; }
  // The hint the window shows now (empty: none) and where.
  const std::string& tooltipText() const { return tooltipText_; }
  int tooltipX() const { return tooltipX_; }
  int tooltipY() const { return tooltipY_; }
  void setScale(int scale) { scale_ = std::max(1, scale); }
  // Paints the whole window into a new ARGB image (caller destroys it).
  cairo_surface_t* render();

 private:
  IHostWindowClient& client_;
  std::string title_;
  Rect frame_;
  Rect dirty_;
  int scale_ = 1;
  bool shown_ = false;
  bool enabled_ = true;
  bool raised_ = false;
  bool modal_ = false;
  Size iconSize_;
  std::string tooltipText_;
  int tooltipX_ = 0;
  int tooltipY_ = 0;
  std::string accessName_;
  std::string accessDescription_;
  bool alert_ = false;
};

}  // namespace uikit
