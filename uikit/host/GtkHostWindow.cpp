#include "uikit/host/GtkHostWindow.h"

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "uikit/core/Control.h"
#include "uikit/core/WindowCore.h"

namespace uikit {
namespace {

GtkHostWindow* self(gpointer p) {
  return static_cast<GtkHostWindow*>(p);
}

// Live windows by serial number, for replies that arrive from the loop
// after their window may have gone (the clipboard's text).
std::unordered_map<std::uint64_t, GtkHostWindow*>& liveWindows() {
  // Built on first use, so it exists whenever the first window registers itself.
  static std::unordered_map<std::uint64_t, GtkHostWindow*> windows;
  return windows;
}
// Serials only count up, so unlike an address one is not taken over by a newer window, and a late
// reply can't be matched to the wrong one.
std::uint64_t nextSerial = 1;

// Owned by the pending clipboard request; onClipboardText() deletes it whether or not the window
// is still there.
struct ClipboardRequest {
  std::uint64_t window;
  std::function<void(const std::string&)> done;
};

void onClipboardText(GtkClipboard*, const gchar* text, gpointer data) {
  auto* request = static_cast<ClipboardRequest*>(data);
  // GTK passes null when the clipboard has no text to give, and the callback then gets an empty
  // string. If the window has gone, `done` isn't called, as what it refers to may have gone too.
  if (liveWindows().count(request->window)) request->done(text ? text : "");
  delete request;
}

bool mapKey(const GdkEventKey* ev, KeyEvent& out) {
  out.shift = (ev->state & GDK_SHIFT_MASK) != 0;
  out.ctrl = (ev->state & GDK_CONTROL_MASK) != 0;
  switch (ev->keyval) {
    case GDK_KEY_Tab:
      out.key = Key::Tab;
      return true;
    case GDK_KEY_ISO_Left_Tab:
      out.key = Key::Tab;
      out.shift = true;
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      out.key = Key::Enter;
      return true;
    case GDK_KEY_space:
      out.key = Key::Space;
      return true;
    case GDK_KEY_Escape:
      out.key = Key::Escape;
      return true;
    case GDK_KEY_Left:
      out.key = Key::Left;
      return true;
    case GDK_KEY_Right:
      out.key = Key::Right;
      return true;
    case GDK_KEY_Up:
      out.key = Key::Up;
      return true;
    case GDK_KEY_Down:
      out.key = Key::Down;
      return true;
    case GDK_KEY_Home:
      out.key = Key::Home;
      return true;
    case GDK_KEY_End:
      out.key = Key::End;
      return true;
    case GDK_KEY_BackSpace:
      out.key = Key::Backspace;
      return true;
    case GDK_KEY_Delete:
      out.key = Key::Delete;
      return true;
    case GDK_KEY_Page_Up:
      out.key = Key::PageUp;
      return true;
    case GDK_KEY_Page_Down:
      out.key = Key::PageDown;
      return true;
    default:
      break;
  }
  if (out.ctrl) {
    guint lower = gdk_keyval_to_lower(ev->keyval);
    if (lower >= 'a' && lower <= 'z') {
      out.key = Key::Other;
      out.letter = static_cast<char>(lower);
      return true;
    }
  }
  return false;
}

}  // namespace

GtkHostWindow::GtkHostWindow(IHostWindowClient& client, GtkHostWindow* owner, const std::string& title, int width,
                             int height)
    : client_(client), serial_(nextSerial++), width_(width), height_(height) {
  liveWindows()[serial_] = this;
  window_ = GtkHostAccess::newWindow();
  g_object_ref_sink(window_);
  zoom_ = wantedZoom();
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
  gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
  gtk_widget_set_app_paintable(window_, TRUE);
  gtk_window_set_default_size(GTK_WINDOW(window_), zoomed(width), zoomed(height));
  gtk_widget_set_size_request(window_, 1, 1);
  gtk_window_resize(GTK_WINDOW(window_), zoomed(width), zoomed(height));
  g_signal_connect(gtk_settings_get_for_screen(gtk_widget_get_screen(window_)), "notify::gtk-xft-dpi",
                   G_CALLBACK(onFontScaleChanged), this);
  if (owner) gtk_window_set_transient_for(GTK_WINDOW(window_), GTK_WINDOW(owner->window_));
  if (client_.core().attributes().transparent) {
    // With and without a compositor the RGBA visual is right: without one
    // the clear pixels are cut away by the shape instead. Compositors come
    // and go while the program runs.
    GdkScreen* screen = gtk_widget_get_screen(window_);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window_, rgba);
    g_signal_connect(screen, "composited-changed", G_CALLBACK(onCompositedChanged), this);
  }
  gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK |
                                     GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
  g_signal_connect(window_, "draw", G_CALLBACK(onDraw), this);
  g_signal_connect(window_, "button-press-event", G_CALLBACK(onButtonPress), this);
  g_signal_connect(window_, "button-release-event", G_CALLBACK(onButtonRelease), this);
  g_signal_connect(window_, "motion-notify-event", G_CALLBACK(onMotion), this);
  g_signal_connect(window_, "leave-notify-event", G_CALLBACK(onLeave), this);
  g_signal_connect(window_, "scroll-event", G_CALLBACK(onScroll), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(onKeyPress), this);
  g_signal_connect(window_, "key-release-event", G_CALLBACK(onKeyRelease), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(onConfigure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(onFocusChange), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(onFocusChange), this);
  g_signal_connect(window_, "realize", G_CALLBACK(onRealize), this);
  applyShape();
  im_ = gtk_im_multicontext_new();
  g_signal_connect(im_, "commit", G_CALLBACK(onCommit), this);
  WindowCore& core = client_.core();
  access_ = std::make_unique<GtkHostAccess>(window_, core, [this] { return enabled_; });
  access_->setZoom(zoom_);
  core.setClipboard = [](const std::string& text) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), static_cast<gint>(text.size()));
  };
  // Waiting for the text would run the loop inside the key press, where a
  // posted close can delete the field being pasted into; the text comes
  // back later instead, and only while this window lives.
  core.requestClipboard = [serial = serial_](std::function<void(const std::string&)> done) {
    gtk_clipboard_request_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), onClipboardText,
                               new ClipboardRequest{serial, std::move(done)});
  };
}

GtkHostWindow::~GtkHostWindow() {
  liveWindows().erase(serial_);
  if (shapeIdle_) g_source_remove(shapeIdle_);
  g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(window_), this);
  g_signal_handlers_disconnect_by_data(gtk_settings_get_for_screen(gtk_widget_get_screen(window_)), this);
  if (tip_) gtk_widget_destroy(tip_);
  access_.reset();
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(im_, this);
  gtk_im_context_set_client_window(im_, nullptr);
  g_object_unref(im_);
  gtk_widget_destroy(window_);
  g_object_unref(window_);
}

void GtkHostWindow::setTitle(const std::string& title) {
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

void GtkHostWindow::resize(int width, int height) {
  width_ = width;
  height_ = height;
  gtk_window_resize(GTK_WINDOW(window_), zoomed(width), zoomed(height));
  applyShape();
}

double GtkHostWindow::wantedZoom() const {
  GdkScreen* screen = gtk_widget_get_screen(window_);
  const double dpi = gdk_screen_get_resolution(screen);
  double zoom = dpi > 0 ? dpi / 96.0 : 1.0;
  zoom = std::clamp(zoom, 1.0, 3.0);
  const Size layout = client_.core().attributes().size;
  GdkDisplay* display = gdk_screen_get_display(screen);
  GdkMonitor* monitor = nullptr;
  if (GdkWindow* w = gtk_widget_get_window(window_)) monitor = gdk_display_get_monitor_at_window(display, w);
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor && layout.cx > 0 && layout.cy > 0) {
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    zoom = std::min({zoom, static_cast<double>(area.width) / layout.cx, static_cast<double>(area.height) / layout.cy});
  }
  // Eighths keep the layout's pixel rows close to whole screen pixels.
  return std::max(1.0, std::floor(zoom * 8) / 8);
}

void GtkHostWindow::onFontScaleChanged(GObject*, GParamSpec*, gpointer p) {
  GtkHostWindow* w = self(p);
  const double zoom = w->wantedZoom();
  if (zoom == w->zoom_) return;
  w->zoom_ = zoom;
  w->access_->setZoom(zoom);
  gtk_window_resize(GTK_WINDOW(w->window_), w->zoomed(w->width_), w->zoomed(w->height_));
  w->applyShape();
  gtk_widget_queue_draw(w->window_);
}

void GtkHostWindow::setAccessibleInfo(const std::string& name, const std::string& description, bool alert) {
  access_->setFrameInfo(name, description, alert);
}

void GtkHostWindow::move(int x, int y) {
  gtk_window_move(GTK_WINDOW(window_), x, y);
}

Rect GtkHostWindow::frameRect() const {
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
  return Rect{x, y, x + zoomed(width_), y + zoomed(height_)};
}

void GtkHostWindow::show(bool visible, bool focus) {
  if (!visible) {
    gtk_widget_hide(window_);
    return;
  }
  // Showing alone maps the window without asking for the focus; present() is what asks the window
  // manager to activate it.
  gtk_widget_show(window_);
  if (focus) gtk_window_present(GTK_WINDOW(window_));
}

bool GtkHostWindow::isShown() const {
  return gtk_widget_get_visible(window_);
}

void GtkHostWindow::raise() {
  // A minimized window is restored first, then brought to the front.
  gtk_window_deiconify(GTK_WINDOW(window_));
  gtk_window_present_with_time(GTK_WINDOW(window_), GDK_CURRENT_TIME);
}

void GtkHostWindow::minimize() {
  gtk_window_iconify(GTK_WINDOW(window_));
}

void GtkHostWindow::setEnabled(bool enabled) {
  enabled_ = enabled;
}

void GtkHostWindow::setModal(bool modal) {
  // The type hint only counts before the window is mapped; the modal state
  // is kept up to date by GDK either way.
  gtk_window_set_type_hint(GTK_WINDOW(window_), modal ? GDK_WINDOW_TYPE_HINT_DIALOG : GDK_WINDOW_TYPE_HINT_NORMAL);
  gtk_window_set_modal(GTK_WINDOW(window_), modal);
}

void GtkHostWindow::setIcon(cairo_surface_t* image) {
  if (!image) {
    gtk_window_set_icon(GTK_WINDOW(window_), nullptr);
    return;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(image, 0, 0, cairo_image_surface_get_width(image),
                                                  cairo_image_surface_get_height(image));
  if (!pixbuf) return;
  // The window takes its own reference, so the one from the conversion is dropped right after.
  gtk_window_set_icon(GTK_WINDOW(window_), pixbuf);
  g_object_unref(pixbuf);
}

void GtkHostWindow::invalidate(const Rect& rc) {
  const int left = static_cast<int>(std::floor(rc.left * zoom_)), top = static_cast<int>(std::floor(rc.top * zoom_));
  gtk_widget_queue_draw_area(window_, left, top, static_cast<int>(std::ceil(rc.right * zoom_)) - left,
                             static_cast<int>(std::ceil(rc.bottom * zoom_)) - top);
  if (!gdk_screen_is_composited(gtk_widget_get_screen(window_))) queueShape();
}

int GtkHostWindow::scale() const {
  return gtk_widget_get_scale_factor(window_);
}

std::uintptr_t GtkHostWindow::nativeId() const {
  GdkWindow* w = gtk_widget_get_window(window_);
  // Zero before the window is realized, and under a display backend other than X11, where there is
  // no XID.
  if (!w || !GDK_IS_X11_WINDOW(w)) return 0;
  return static_cast<std::uintptr_t>(GDK_WINDOW_XID(w));
}

void GtkHostWindow::applyShape() {
  WindowCore& core = client_.core();
  const WindowAttributes& a = core.attributes();
  const bool rounded = a.roundCorner.cx > 0 && a.roundCorner.cy > 0;
  // Before the layout has its size there is no image to cut by yet.
  const bool cutByAlpha = a.transparent && !gdk_screen_is_composited(gtk_widget_get_screen(window_)) &&
                          core.size().cx > 0 && core.size().cy > 0;
  if (!rounded && !cutByAlpha) {
    // A compositor may have come back: the whole window shows again.
    if (a.transparent) {
      gtk_widget_shape_combine_region(window_, nullptr);
      gtk_widget_input_shape_combine_region(window_, nullptr);
    }
    return;
  }
  const int w = zoomed(width_), h = zoomed(height_);
  const cairo_rectangle_int_t whole{0, 0, w, h};
  cairo_region_t* region = cairo_region_create_rectangle(&whole);
  if (rounded) {
    // The corners of the zoomed window, cut as the layout's corners are.
    const Size round{zoomed(a.roundCorner.cx), zoomed(a.roundCorner.cy)};
    for (const Rect& r : WindowCore::cornerCuts(round, Size{w, h})) {
      const cairo_rectangle_int_t cut{r.left, r.top, r.width(), r.height()};
      cairo_region_subtract_rectangle(region, &cut);
    }
  }
  if (cutByAlpha) {
    // The layout's own image at one pixel per screen pixel; GDK keeps the
    // pixels that are more than half opaque.
    cairo_surface_t* image = core.paintImage(zoom_);
    cairo_region_t* opaque = gdk_cairo_region_create_from_surface(image);
    cairo_region_intersect(region, opaque);
    cairo_region_destroy(opaque);
    cairo_surface_destroy(image);
  }
  gtk_widget_shape_combine_region(window_, region);
  gtk_widget_input_shape_combine_region(window_, region);
  cairo_region_destroy(region);
}

void GtkHostWindow::queueShape() {
  // A nonzero shapeIdle_ means a run is already queued, so many invalidations in one pass of the
  // loop cost a single reshaping.
  if (shapeIdle_ || !client_.core().attributes().transparent) return;
  shapeIdle_ = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, onShapeIdle, this, nullptr);
}

gboolean GtkHostWindow::onShapeIdle(gpointer p) {
  // Cleared first, as the source ends with this call: the destructor must not remove a finished
  // source, and an invalidation during applyShape() can queue a new run.
  self(p)->shapeIdle_ = 0;
  self(p)->applyShape();
  return G_SOURCE_REMOVE;
}

void GtkHostWindow::onCompositedChanged(GdkScreen*, gpointer p) {
  self(p)->applyShape();
}

void GtkHostWindow::showTooltip(const std::string& text, int x, int y) {
  if (text.empty()) {
    if (tip_) gtk_widget_hide(tip_);
    return;
  }
  if (!tip_) {
    // A popup of the tooltip kind, so window managers and compositors treat
    // it as one (no focus, no taskbar entry, above the owner).
    tip_ = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_type_hint(GTK_WINDOW(tip_), GDK_WINDOW_TYPE_HINT_TOOLTIP);
    gtk_window_set_transient_for(GTK_WINDOW(tip_), GTK_WINDOW(window_));
    gtk_style_context_add_class(gtk_widget_get_style_context(tip_), GTK_STYLE_CLASS_TOOLTIP);
    tipLabel_ = gtk_label_new(nullptr);
    gtk_label_set_max_width_chars(GTK_LABEL(tipLabel_), 60);
    gtk_label_set_line_wrap(GTK_LABEL(tipLabel_), TRUE);
    gtk_container_set_border_width(GTK_CONTAINER(tip_), 4);
    gtk_container_add(GTK_CONTAINER(tip_), tipLabel_);
  }
  gtk_label_set_text(GTK_LABEL(tipLabel_), text.c_str());
  int ox = 0, oy = 0;
  if (GdkWindow* w = gtk_widget_get_window(window_)) gdk_window_get_origin(w, &ox, &oy);
  gtk_window_move(GTK_WINDOW(tip_), ox + zoomed(x), oy + zoomed(y));
  gtk_widget_show_all(tip_);
}

gboolean GtkHostWindow::onDraw(GtkWidget*, cairo_t* cr, gpointer p) {
  // GTK has already scaled `cr` to the monitor: text and images render at
  // device resolution.
  GtkHostWindow* w = self(p);
  GdkRectangle clip;
  Rect dirty{0, 0, w->width_, w->height_};
  const double z = w->zoom_;
  if (gdk_cairo_get_clip_rectangle(cr, &clip)) {
    dirty = Rect{static_cast<int>(std::floor(clip.x / z)), static_cast<int>(std::floor(clip.y / z)),
                 static_cast<int>(std::ceil((clip.x + clip.width) / z)),
                 static_cast<int>(std::ceil((clip.y + clip.height) / z))};
  }
  cairo_save(cr);
  cairo_scale(cr, z, z);
  w->client_.core().paint(cr, dirty);
  cairo_restore(cr);
  return TRUE;
}

gboolean GtkHostWindow::onButtonPress(GtkWidget*, GdkEventButton* ev, gpointer p) {
  GtkHostWindow* w = self(p);
  if (!w->enabled_ || ev->button != 1 || ev->type != GDK_BUTTON_PRESS) return TRUE;
  WindowCore& core = w->client_.core();
  const int x = static_cast<int>(ev->x / w->zoom_), y = static_cast<int>(ev->y / w->zoom_);
  static const GdkWindowEdge kEdges[16] = {
      GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_WEST,       GDK_WINDOW_EDGE_NORTH,      GDK_WINDOW_EDGE_NORTH_WEST,
      GDK_WINDOW_EDGE_EAST,       GDK_WINDOW_EDGE_WEST,       GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_NORTH,
      GDK_WINDOW_EDGE_SOUTH,      GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_NORTH,      GDK_WINDOW_EDGE_NORTH_WEST,
      GDK_WINDOW_EDGE_SOUTH_EAST, GDK_WINDOW_EDGE_SOUTH,      GDK_WINDOW_EDGE_NORTH,      GDK_WINDOW_EDGE_NORTH_WEST};
  const WindowAttributes& a = core.attributes();
  // Only windows that state a size range resize; the others keep their layout's size.
  const bool resizable = a.minSize.cx > 0 || a.maxSize.cx > 0;
  if (int edges = core.sizeBorderAt(x, y); edges && resizable) {
    gtk_window_begin_resize_drag(GTK_WINDOW(w->window_), kEdges[edges & 15], 1, static_cast<gint>(ev->x_root),
                                 static_cast<gint>(ev->y_root), ev->time);
    return TRUE;
  }
  if (core.isCaption(x, y)) {
    gtk_window_begin_move_drag(GTK_WINDOW(w->window_), 1, static_cast<gint>(ev->x_root), static_cast<gint>(ev->y_root),
                               ev->time);
    return TRUE;
  }
  core.mouseDown(x, y);
  return TRUE;
}

gboolean GtkHostWindow::onButtonRelease(GtkWidget*, GdkEventButton* ev, gpointer p) {
  if (!self(p)->enabled_ || ev->button != 1) return TRUE;
  self(p)->client_.core().mouseUp(static_cast<int>(ev->x / self(p)->zoom_), static_cast<int>(ev->y / self(p)->zoom_));
  return TRUE;
}

gboolean GtkHostWindow::onMotion(GtkWidget*, GdkEventMotion* ev, gpointer p) {
  if (!self(p)->enabled_) return TRUE;
  self(p)->client_.core().mouseMove(static_cast<int>(ev->x / self(p)->zoom_), static_cast<int>(ev->y / self(p)->zoom_));
  return TRUE;
}

gboolean GtkHostWindow::onLeave(GtkWidget*, GdkEventCrossing*, gpointer p) {
  // Passed on even while disabled, so the core still learns that the pointer has left.
  self(p)->client_.core().mouseLeave();
  return TRUE;
}

gboolean GtkHostWindow::onScroll(GtkWidget*, GdkEventScroll* ev, gpointer p) {
  if (!self(p)->enabled_) return TRUE;
  int delta = 0;
  bool horizontal = false;
  switch (ev->direction) {
    case GDK_SCROLL_UP:
      delta = 1;
      break;
    case GDK_SCROLL_DOWN:
      delta = -1;
      break;
    case GDK_SCROLL_LEFT:
      delta = 1;
      horizontal = true;
      break;
    case GDK_SCROLL_RIGHT:
      delta = -1;
      horizontal = true;
      break;
    case GDK_SCROLL_SMOOTH:
      if (ev->delta_x != 0 && std::abs(ev->delta_x) > std::abs(ev->delta_y)) {
        delta = ev->delta_x < 0 ? 1 : -1;
        horizontal = true;
      } else {
        delta = ev->delta_y < 0 ? 1 : ev->delta_y > 0 ? -1 : 0;
      }
      break;
    default:
      break;
  }
  // Shift turns the vertical wheel sideways, as in most desktop programs.
  if (!horizontal && (ev->state & GDK_SHIFT_MASK)) horizontal = true;
  if (delta)
    self(p)->client_.core().wheel(static_cast<int>(ev->x / self(p)->zoom_), static_cast<int>(ev->y / self(p)->zoom_),
                                  delta, horizontal);
  return TRUE;
}

gboolean GtkHostWindow::onKeyPress(GtkWidget*, GdkEventKey* ev, gpointer p) {
  GtkHostWindow* w = self(p);
  if (!w->enabled_) return TRUE;
  KeyEvent key;
  const bool special = mapKey(ev, key);
  // Typing goes through the input method only where it is typed into: on a
  // button or a check box the space bar presses, as Enter does.
  const Control* focus = w->client_.core().focus();
  const bool typing = focus && focus->takesTextInput();
  if (typing && (!special || key.key == Key::Space)) {
    if (gtk_im_context_filter_keypress(w->im_, ev)) return TRUE;
  }
  if (special) w->client_.hostKey(key);
  return TRUE;
}

gboolean GtkHostWindow::onKeyRelease(GtkWidget*, GdkEventKey* ev, gpointer p) {
  const Control* focus = self(p)->client_.core().focus();
  if (focus && focus->takesTextInput()) gtk_im_context_filter_keypress(self(p)->im_, ev);
  return TRUE;
}

gboolean GtkHostWindow::onDelete(GtkWidget*, GdkEvent*, gpointer p) {
  // The frame decides (the main window asks first); GTK must not destroy it.
  // A disabled window has a modal child open: the close waits for it.
  GtkHostWindow* w = self(p);
  if (w->enabled_) w->client_.hostCloseRequested();
  return TRUE;
}

gboolean GtkHostWindow::onConfigure(GtkWidget*, GdkEventConfigure* ev, gpointer p) {
  GtkHostWindow* w = self(p);
  const int width = static_cast<int>(std::lround(ev->width / w->zoom_));
  const int height = static_cast<int>(std::lround(ev->height / w->zoom_));
  if (width != w->width_ || height != w->height_) {
    w->width_ = width;
    w->height_ = height;
    w->client_.hostResized(width, height);
    w->applyShape();
  }
  return FALSE;
}

gboolean GtkHostWindow::onFocusChange(GtkWidget*, GdkEventFocus* ev, gpointer p) {
  if (ev->in)
    gtk_im_context_focus_in(self(p)->im_);
  else
    gtk_im_context_focus_out(self(p)->im_);
  return FALSE;
}

void GtkHostWindow::onRealize(GtkWidget* widget, gpointer p) {
  // The GDK window exists only from realization on, so the input method can't be given it in the
  // constructor.
  gtk_im_context_set_client_window(self(p)->im_, gtk_widget_get_window(widget));
  self(p)->applyShape();
}

void GtkHostWindow::onCommit(GtkIMContext*, const char* text, gpointer p) {
  // The input method may commit after the window was disabled, so the flag is tested here as well
  // as in onKeyPress(). A commit may hold several characters at once.
  if (text && *text && self(p)->enabled_) self(p)->client_.core().textInput(text);
}

}  // namespace uikit
