// The process-wide side of the kit: which host runs the windows, the skin
// packages (read once per resource), the message loop and its quit message,
// and handing work to the GUI thread.
//
// Threads: init(), runMessageLoop() and shutdown() on the GUI thread (the
// thread that called init()); postQuitMessage(), post() and invokeOnGui()
// from any thread.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>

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
  template <class F>
  static auto invokeOnGui(F task) -> decltype(task()) {
    using R = decltype(task());
    if (host().isGuiThread()) return task();
    auto promise = std::make_shared<std::promise<R>>();
    auto result = promise->get_future();
    post([promise, task = std::move(task)]() mutable {
      if constexpr (std::is_void_v<R>) {
        task();
        promise->set_value();
      } else {
        promise->set_value(task());
      }
    });
    return result.get();
  }
};

}  // namespace uikit
