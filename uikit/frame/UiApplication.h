// The process-wide side of the kit: which host runs the windows, the skin
// packages (read once per resource), the message loop and its quit message,
// and handing work to the GUI thread.
//
// Threads: init(), runMessageLoop() and shutdown() on the GUI thread (the
// thread that called init()); postQuitMessage(), post() and invokeOnGui()
// from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "uikit/host/Host.h"

namespace uikit {

class SkinPackage;

class UiApplication {
 public:
  enum class HostKind { Headless };

  // Starts with the headless host. A second init() replaces the host (tests).
  static bool init(HostKind kind, std::string& error);
  // Starts with a host made by the program, e.g. GtkHost::create() of the
  // qm_uikit_gtk library (kept apart so headless programs load no GTK).
  static bool init(std::unique_ptr<IHost> host);
  static void shutdown();
  static bool initialized();
  static IHost& host();

  // Runs until the quit message; returns its exit code.
  static int runMessageLoop();
  static void postQuitMessage(int exitCode = 0);

  // The package linked in as (type, id), opened once; null with `error`.
  static std::shared_ptr<const SkinPackage> package(const std::string& type, int id, std::string& error);
  // Lets a program or test supply the package for (type, id) itself.
  static void setPackage(const std::string& type, int id, std::shared_ptr<const SkinPackage> package);

  static void post(std::function<void()> task);
  // Runs `task` on the GUI thread and waits for its result. On the GUI
  // thread it runs at once. Used e.g. for a modal box requested by a worker.
  // When there is no GUI to run it (no host, before init() or after
  // shutdown(); or the quit message came before the task started) the task
  // does not run and the caller gets R{} instead of waiting for ever, so R
  // must be default-constructible. A task that has started is waited for:
  // it may use the caller's locals.
  template <class F>
  static auto invokeOnGui(F task) -> decltype(task()) {
    using R = decltype(task());
    const Gui gui = guiState();
    if (gui == Gui::ThisThread) return task();
    if (gui != Gui::OtherThread) return R();
    struct Shared {
      std::mutex mutex;
      bool started = false;
      bool abandoned = false;
      std::promise<R> promise;
    };
    auto shared = std::make_shared<Shared>();
    auto result = shared->promise.get_future();
    post([shared, task = std::move(task)]() mutable {
      {
        std::lock_guard lock(shared->mutex);
        if (shared->abandoned) return;
        shared->started = true;
      }
      if constexpr (std::is_void_v<R>) {
        task();
        shared->promise.set_value();
      } else {
        shared->promise.set_value(task());
      }
    });
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      if (guiState() == Gui::OtherThread) continue;
      std::lock_guard lock(shared->mutex);
      if (!shared->started) {
        shared->abandoned = true;
        return R();
      }
    }
    try {
      return result.get();
    } catch (const std::future_error&) {
      return R();  // the host went with the task still queued
    }
  }

 private:
  // The GUI as the calling thread sees it: no host; this is the GUI thread;
  // another thread runs it; or it is ending (the quit message came).
  enum class Gui { Absent, ThisThread, OtherThread, Ending };
  static Gui guiState();
};

}  // namespace uikit
