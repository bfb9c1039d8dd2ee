// The GTK 3 host: real top-level windows, the GLib main loop, GLib timers.
// Work posted from other threads goes through g_idle_add_full.
//
// Threads: created on the GUI thread (the one that called gtk_init), before
// other threads start: create() sets GDK_GL and GTK_THEME in the environment
// for the time GTK reads them;
// post() and quit() from any thread.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "uikit/host/Host.h"

namespace uikit {

class GtkHost : public IHost {
 public:
  // Null (with `error`) when GTK cannot open a display.
  static std::unique_ptr<GtkHost> create(std::string& error);
  ~GtkHost() override;

  std::unique_ptr<IHostWindow> createWindow(IHostWindowClient& client, IHostWindow* owner, const std::string& title,
                                            int width, int height) override;
  void post(std::function<void()> task) override;
  unsigned addTimer(unsigned periodMs, std::function<void()> tick) override;
  void removeTimer(unsigned id) override;
  void runUntil(const std::function<bool()>& done) override;
  void quit() override;
  bool quitRequested() const override { return quit_.load(); }
  Size screenSize() const override;
  ScreenFacts screenFacts(const IHostWindow* window) const override;
  bool isGuiThread() const override { return std::this_thread::get_id() == gui_; }
  std::optional<std::string> chooseFolder(IHostWindow* owner, const std::string& initial) override;
  void messageBox(IHostWindow* owner, const std::string& text, const std::string& caption) override;
  void setApplicationId(const std::string& id) override;

 private:
  GtkHost();
  // Runs a dialog's own loop; the quit message cancels it.
  int runDialog(void* dialog);
  std::thread::id gui_;
  std::atomic<bool> quit_{false};
  std::map<unsigned, unsigned> timers_;  // our id -> GLib source id
  unsigned nextTimer_ = 1;
};

}  // namespace uikit
