// The kit's windows as screen readers see them: the control tree of one
// window core offered through ATK (GTK's bridge carries it to AT-SPI). The
// window paints its controls itself, so each control gets an accessible
// object of its own, made when a reader first asks for it and hung under the
// window's accessible; focus moves, text and state changes are announced on
// the objects that exist. Actions (press, toggle, select) run from the loop
// soon after the reader asks, never inside its request.
//
// Threads: GUI thread only (ATK and the bridge call on the GTK loop).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <unordered_map>

#include "uikit/core/Accessibility.h"

namespace uikit {

class Control;
class WindowCore;

class GtkHostAccess {
 public:
  // A new top-level window whose accessible lists the controls (a floating
  // reference, as gtk_window_new gives).
  static GtkWidget* newWindow();

  // `inputEnabled` says whether the window takes input now (a disabled
  // window refuses actions as it refuses clicks).
  GtkHostAccess(GtkWidget* window, WindowCore& core, std::function<bool()> inputEnabled);
  ~GtkHostAccess();
  GtkHostAccess(const GtkHostAccess&) = delete;
  GtkHostAccess& operator=(const GtkHostAccess&) = delete;

  WindowCore& core() const { return core_; }
  GtkWidget* window() const { return window_; }
  bool inputEnabled() const { return inputEnabled_(); }
  // Screen pixels per window pixel (the text scale the window is drawn at).
  double zoom() const { return zoom_; }
  void setZoom(double zoom) { zoom_ = zoom; }
  // What readers hear for the window itself: its name and description, and
  // whether it is an alert (a message box) rather than a plain frame.
  void setFrameInfo(const std::string& name, const std::string& description, bool alert);
  // The accessible of the tree's root (null without one); a reader asked.
  AtkObject* rootObject();
  // The accessible of a control of this window, made on first use.
  AtkObject* objectFor(Control& c);

 private:
  void changed(Control& c, AccessChange change);
  // After a layout or a scroll: the states readers heard of, compared anew
  // for every object they have (soon, from the loop, not inside a paint).
  void queueRefresh();
  void refresh();
  static gboolean onRefreshIdle(gpointer self);

  GtkWidget* window_;
  WindowCore& core_;
  std::function<bool()> inputEnabled_;
  std::unordered_map<const Control*, AtkObject*> objects_;  // one reference each
  bool asked_ = false;                                      // a reader has asked for the tree
  double zoom_ = 1.0;
  unsigned refreshIdle_ = 0;  // pending onRefreshIdle source
};

}  // namespace uikit
