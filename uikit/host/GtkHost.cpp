#include "uikit/host/GtkHost.h"

#include <gtk/gtk.h>

#include "uikit/host/GtkHostWindow.h"

// The kit's GTK theme (host/theme), compiled in by glib-compile-resources.
extern "C" void qm_kit_theme_register_resource(void);

namespace uikit {
namespace {

gboolean runTask(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

gboolean runTick(gpointer data) {
  // Copy: the tick may remove its own timer, which frees `data`.
  std::function<void()> tick = *static_cast<std::function<void()>*>(data);
  tick();
  return G_SOURCE_CONTINUE;
}

void deleteTask(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

GtkHost::GtkHost() : gui_(std::this_thread::get_id()) {}

GtkHost::~GtkHost() {
  for (auto& [id, source] : timers_) g_source_remove(source);
}

std::unique_ptr<GtkHost> GtkHost::create(std::string& error) {
  // Two choices are made through the environment, because GTK offers no
  // other way, and only for as long as GTK reads them: programs we start
  // later (the installed product) get the environment the user gave us, and
  // a caller's own value of either variable stands.
  // - GDK_GL: the kit paints with Cairo in memory and never draws with
  //   OpenGL. Left on, GDK loads the GL driver stack (with a software
  //   renderer that is LLVM: about 50 MiB resident and a good part of the
  //   start-up time) only to pick visuals. GDK reads it in gtk_init.
  // - GTK_THEME: GTK draws nothing of ours but tooltips, yet parses its
  //   default theme, a large style sheet, before the first window. The kit's
  //   built-in theme of a few lines loads instead. GTK reads the variable
  //   when it makes its settings; a theme change on the desktop later loads
  //   the user's theme, which only changes how tooltips look.
  qm_kit_theme_register_resource();
  const bool ownGl = g_getenv("GDK_GL") == nullptr, ownTheme = g_getenv("GTK_THEME") == nullptr;
  if (ownGl) g_setenv("GDK_GL", "disable", TRUE);
  if (ownTheme) g_setenv("GTK_THEME", "QmKit", TRUE);
  const bool opened = gtk_init_check(nullptr, nullptr);
  if (opened) gtk_settings_get_default();
  if (ownGl) g_unsetenv("GDK_GL");
  if (ownTheme) g_unsetenv("GTK_THEME");
  if (!opened) {
    error = "GTK cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)";
    return nullptr;
  }
  return std::unique_ptr<GtkHost>(new GtkHost());
}

std::unique_ptr<IHostWindow> GtkHost::createWindow(IHostWindowClient& client, IHostWindow* owner,
                                                   const std::string& title, int width, int height) {
  return std::make_unique<GtkHostWindow>(client, dynamic_cast<GtkHostWindow*>(owner), title, width, height);
}

void GtkHost::post(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, runTask, new std::function<void()>(std::move(task)), deleteTask);
}

unsigned GtkHost::addTimer(unsigned periodMs, std::function<void()> tick) {
  const unsigned id = nextTimer_++;
  timers_[id] = g_timeout_add_full(G_PRIORITY_DEFAULT, std::max(1u, periodMs), runTick,
                                   new std::function<void()>(std::move(tick)), deleteTask);
  return id;
}

void GtkHost::removeTimer(unsigned id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  g_source_remove(it->second);
  timers_.erase(it);
}

void GtkHost::runUntil(const std::function<bool()>& done) {
  while (!quit_.load() && !done()) g_main_context_iteration(nullptr, TRUE);
}

void GtkHost::quit() {
  quit_ = true;
  g_main_context_wakeup(nullptr);
}

Size GtkHost::screenSize() const {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {1024, 768};
  GdkRectangle r;
  gdk_monitor_get_geometry(monitor, &r);
  return {r.width, r.height};
}

}  // namespace uikit
