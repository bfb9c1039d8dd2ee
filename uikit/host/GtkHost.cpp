#include "uikit/host/GtkHost.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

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

void deleteTask(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

// The system dialogs open now, innermost last (GUI thread).
std::vector<GtkWidget*>& openDialogs() {
  static std::vector<GtkWidget*> dialogs;
  return dialogs;
}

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
  // The font map first: Pango then reads fontconfig's configuration on a
  // thread of its own while GTK connects to the display and loads its
  // settings, instead of after them (UiApplication::init would be later).
  pango_cairo_font_map_get_default();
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
  // An open dialog runs a loop of its own that the flag does not end. The
  // task may run after this host has gone: it uses nothing of it.
  post([] {
    for (GtkWidget* d : openDialogs()) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  });
  g_main_context_wakeup(nullptr);
}

int GtkHost::runDialog(void* dialog) {
  if (quit_.load()) return GTK_RESPONSE_CANCEL;
  // The kit's own theme styles only tooltips; GTK's dialogs need a whole
  // theme (else they draw white on black). It is read here, at the first
  // dialog, so windows that never show one do not pay for it; the kit's
  // rules still win for the tooltips.
  static bool themed = false;
  if (!themed) {
    themed = true;
    if (GtkCssProvider* full = gtk_css_provider_get_named("Adwaita", nullptr)) {
      gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(GTK_WIDGET(dialog)), GTK_STYLE_PROVIDER(full),
                                                GTK_STYLE_PROVIDER_PRIORITY_FALLBACK);
    }
  }
  auto& open = openDialogs();
  open.push_back(GTK_WIDGET(dialog));
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  open.erase(std::find(open.begin(), open.end(), GTK_WIDGET(dialog)));
  return response;
}

namespace {
GtkWindow* ownerWindow(IHostWindow* owner) {
  auto* w = dynamic_cast<GtkHostWindow*>(owner);
  return w ? GTK_WINDOW(w->widget()) : nullptr;
}
}  // namespace

std::optional<std::string> GtkHost::chooseFolder(IHostWindow* owner, const std::string& initial) {
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new(nullptr, ownerWindow(owner), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                                  GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_create_folders(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  if (!initial.empty()) gtk_file_chooser_set_current_folder(chooser, initial.c_str());
  std::optional<std::string> chosen;
  if (runDialog(dialog) == GTK_RESPONSE_ACCEPT) {
    if (gchar* path = gtk_file_chooser_get_filename(chooser)) {
      chosen = path;
      g_free(path);
    }
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

void GtkHost::messageBox(IHostWindow* owner, const std::string& text, const std::string& caption) {
  GtkWidget* dialog = gtk_message_dialog_new(
      ownerWindow(owner), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  // Without an owner it must still be found: on the taskbar and centred.
  gtk_window_set_position(GTK_WINDOW(dialog), owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  runDialog(dialog);
  gtk_widget_destroy(dialog);
}

void GtkHost::setApplicationId(const std::string& id) {
  // WM_CLASS is (prgname, program class); a .desktop file's StartupWMClass
  // names the class.
  g_set_prgname(id.c_str());
  gdk_set_program_class(id.c_str());
}

ScreenFacts GtkHost::screenFacts(const IHostWindow* window) const {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {};
  GdkMonitor* monitor = nullptr;
  if (auto* w = dynamic_cast<const GtkHostWindow*>(window)) {
    if (GdkWindow* gdk = gtk_widget_get_window(w->widget())) monitor = gdk_display_get_monitor_at_window(display, gdk);
  }
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {};
  GdkRectangle r;
  gdk_monitor_get_geometry(monitor, &r);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  return {r.width * scale, r.height * scale, scale};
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
