#include "uikit/frame/UiApplication.h"

#include <atomic>
#include <map>
#include <mutex>

#include "uikit/core/AttrParse.h"
#include "uikit/core/SkinPackage.h"
#include "uikit/core/UiLog.h"
#include "uikit/host/HeadlessHost.h"
#ifdef QM_UIKIT_HAVE_GTK
#include "uikit/host/GtkHost.h"
#endif

namespace uikit {
namespace {
struct AppState {
  std::unique_ptr<IHost> host;
  std::atomic<int> exitCode{0};
  std::mutex packagesMutex;
  std::map<std::pair<std::string, int>, std::shared_ptr<const SkinPackage>> packages;
};
AppState& state() {
  static AppState s;
  return s;
}
}  // namespace

bool UiApplication::init(HostKind kind, std::string& error) {
  auto& s = state();
  if (kind == HostKind::Headless) {
    s.host = std::make_unique<HeadlessHost>();
    return true;
  }
#ifdef QM_UIKIT_HAVE_GTK
  auto gtk = GtkHost::create(error);
  if (!gtk) return false;
  s.host = std::move(gtk);
  return true;
#else
  error = "this build of the kit has no GTK host";
  return false;
#endif
}

void UiApplication::shutdown() { state().host.reset(); }

bool UiApplication::initialized() { return state().host != nullptr; }

IHost& UiApplication::host() { return *state().host; }

int UiApplication::runMessageLoop() {
  auto& s = state();
  s.host->runUntil([] { return false; });
  return s.exitCode.load();
}

void UiApplication::postQuitMessage(int exitCode) {
  auto& s = state();
  s.exitCode = exitCode;
  if (s.host) s.host->quit();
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

void UiApplication::post(std::function<void()> task) { state().host->post(std::move(task)); }

}  // namespace uikit

// fontconfig (not built with ThreadSanitizer) guards its name tables with its
// own atomics, which TSan cannot see, and Pango runs fontconfig's set-up on a
// thread of its own: every program that draws text would report races inside
// fontconfig. Kept in this file because every program of the kit links it;
// weak, so a program may supply its own list.
#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((weak)) const char* __tsan_default_suppressions() {
  return "called_from_lib:libfontconfig.so.1\n";
}
#endif
