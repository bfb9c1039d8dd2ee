// A top-level GTK window showing one window core: undecorated, painted with
// Cairo at the monitor's scale, caption area drags, resize borders resize,
// keys go through the input method first (those of a field that takes
// text; elsewhere the space bar presses).
//
// Large text: the desktop's font scale (GTK's gtk-xft-dpi, so Xft.dpi and
// GDK_DPI_SCALE) zooms the whole window, its layout with its text, so that
// nothing a layout holds is clipped: a window is drawn at zoom() screen
// pixels per layout pixel (never below 1, and only as far as its layout
// still fits the monitor's work area), and follows a change of the scale.
// Sizes asked of it are layout pixels; positions and frameRect() are the
// screen's.
// Threads: GUI thread only.
#pragma once

#include <gtk/gtk.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "uikit/host/GtkHostAccess.h"
#include "uikit/host/Host.h"

namespace uikit {

class GtkHostWindow : public IHostWindow {
 public:
  GtkHostWindow(IHostWindowClient& client, GtkHostWindow* owner, const std::string& title, int width, int height);
  ~GtkHostWindow() override;

  void setTitle(const std::string& title) override;
  void resize(int width, int height) override;
  void move(int x, int y) override;
  Rect frameRect() const override;
  void show(bool visible, bool focus) override;
  bool isShown() const override;
  void raise() override;
  void minimize() override;
  void setEnabled(bool enabled) override;
  bool isEnabled() const override { return enabled_; }
  void setModal(bool modal) override;
  void setIcon(cairo_surface_t* image) override;
  void invalidate(const Rect& rc) override;
  int scale() const override;
  std::uintptr_t nativeId() const override;
  void showTooltip(const std::string& text, int x, int y) override;
  void setAccessibleInfo(const std::string& name, const std::string& description, bool alert) override;
  GtkWidget* widget() const { return window_; }
  double zoom() const { return zoom_; }

 private:
  static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean onButtonPress(GtkWidget*, GdkEventButton* ev, gpointer self);
  static gboolean onButtonRelease(GtkWidget*, GdkEventButton* ev, gpointer self);
  static gboolean onMotion(GtkWidget*, GdkEventMotion* ev, gpointer self);
  static gboolean onLeave(GtkWidget*, GdkEventCrossing*, gpointer self);
  static gboolean onScroll(GtkWidget*, GdkEventScroll* ev, gpointer self);
  static gboolean onKeyPress(GtkWidget*, GdkEventKey* ev, gpointer self);
  static gboolean onKeyRelease(GtkWidget*, GdkEventKey* ev, gpointer self);
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean onConfigure(GtkWidget*, GdkEventConfigure* ev, gpointer self);
  static gboolean onFocusChange(GtkWidget*, GdkEventFocus* ev, gpointer self);
  static void onRealize(GtkWidget*, gpointer self);
  static void onCommit(GtkIMContext*, const char* text, gpointer self);
  // Cuts the rounded corners out of the window (drawing and input). A
  // transparent window on a screen without a compositor (where its clear
  // pixels would show black) is also cut to the pixels its image paints at
  // least half opaque; with a compositor its RGBA visual shows the desktop.
  void applyShape();
  // A transparent window's image changed: its shape follows soon (once per
  // burst of invalidations, from an idle callback).
  void queueShape();
  static void onCompositedChanged(GdkScreen*, gpointer self);
  static gboolean onShapeIdle(gpointer self);
  // The zoom the desktop's font scale asks for, as far as the window fits.
  double wantedZoom() const;
  static void onFontScaleChanged(GObject*, GParamSpec*, gpointer self);
  int zoomed(int v) const { return static_cast<int>(std::lround(v * zoom_)); }

  IHostWindowClient& client_;
  std::uint64_t serial_;
  GtkWidget* window_ = nullptr;
  GtkIMContext* im_ = nullptr;
  std::unique_ptr<GtkHostAccess> access_;  // the controls as screen readers see them
  GtkWidget* tip_ = nullptr;               // the hover hint: a small popup with a label
  GtkWidget* tipLabel_ = nullptr;
  bool enabled_ = true;
  unsigned shapeIdle_ = 0;  // pending onShapeIdle source
  int width_ = 0;           // layout pixels
  int height_ = 0;
  double zoom_ = 1.0;
};

}  // namespace uikit
