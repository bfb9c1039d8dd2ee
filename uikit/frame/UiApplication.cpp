#include "uikit/frame/UiApplication.h"

#include <pango/pangocairo.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "uikit/core/AttrParse.h"
#include "uikit/core/SkinPackage.h"
#include "uikit/core/UiLog.h"
#include "uikit/host/HeadlessHost.h"

namespace uikit {
namespace {
struct AppState {
  std::unique_ptr<IHost> host;
  // What other threads read: set after the host is complete, cleared first.
  std::atomic<IHost*> current{nullptr};
  // Work posted before the host exists (a second start asking to raise the
  // window while the first is still starting); handed over by init().
  std::mutex pendingMutex;
  std::vector<std::function<void()>> pending;
  std::atomic<int> exitCode{0};
  std::mutex packagesMutex;
  std::map<std::pair<std::string, int>, std::shared_ptr<const SkinPackage>> packages;
};
AppState& state() {
  static AppState s;
  return s;
}
}  // namespace

bool UiApplication::init(HostKind, std::string&) {
  return init(std::make_unique<HeadlessHost>());
}

bool UiApplication::init(std::unique_ptr<IHost> host) {
  if (!host) return false;
  auto& s = state();
  // Creating the font map now starts fontconfig's set-up (Pango runs it on a
  // thread of its own) while the caller reads the package and builds the
  // layout, instead of at the first text.
  pango_cairo_font_map_get_default();
  shutdown();
  std::lock_guard lock(s.pendingMutex);
  s.host = std::move(host);
  for (auto& task : s.pending) s.host->post(std::move(task));
  s.pending.clear();
  s.current.store(s.host.get());
  return true;
}

void UiApplication::shutdown() {
  auto& s = state();
  {
    // A post() in progress finishes with the old host before it goes.
    std::lock_guard lock(s.pendingMutex);
    s.current.store(nullptr);
  }
  s.host.reset();
}

bool UiApplication::initialized() {
  return state().current.load() != nullptr;
}

IHost& UiApplication::host() {
  return *state().current.load();
}

UiApplication::Gui UiApplication::guiState() {
  auto& s = state();
  // shutdown() clears the host under this lock before it frees it.
  std::lock_guard lock(s.pendingMutex);
  IHost* h = s.current.load();
  if (!h) return Gui::Absent;
  if (h->isGuiThread()) return Gui::ThisThread;
  return h->quitRequested() ? Gui::Ending : Gui::OtherThread;
}

int UiApplication::runMessageLoop() {
  auto& s = state();
  s.host->runUntil([] { return false; });
  return s.exitCode.load();
}

void UiApplication::postQuitMessage(int exitCode) {
  auto& s = state();
  s.exitCode = exitCode;
  if (IHost* h = s.current.load()) h->quit();
}

std::shared_ptr<const SkinPackage> UiApplication::package(const std::string& type, int id, std::string& error) {
  auto& s = state();
  std::lock_guard lock(s.packagesMutex);
  auto key = std::make_pair(attr::lower(type), id);
  auto it = s.packages.find(key);
  if (it != s.packages.end()) return it->second;
  std::shared_ptr<const SkinPackage> pkg = SkinPackage::openResource(type, id, error);
  if (pkg) s.packages[key] = pkg;
  return pkg;
}

void UiApplication::setPackage(const std::string& type, int id, std::shared_ptr<const SkinPackage> package) {
  auto& s = state();
  std::lock_guard lock(s.packagesMutex);
  s.packages[std::make_pair(attr::lower(type), id)] = std::move(package);
}

void UiApplication::post(std::function<void()> task) {
  auto& s = state();
  std::lock_guard lock(s.pendingMutex);
  if (IHost* h = s.current.load()) {
    h->post(std::move(task));
  } else {
    s.pending.push_back(std::move(task));
  }
}

}  // namespace uikit
