#include "platform/ServiceControl.h"

#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Process.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace platform {
namespace {

using namespace std::chrono;

// One systemctl call never takes longer than this; systemctl itself gives up
// on a silent manager after about 25 s.
constexpr milliseconds kCallLimit{30000};

// Letting only these characters through keeps out "/", spaces and "*", which systemctl would take
// as a pattern for several units. The first character may not be "-" or ".".
bool isUnitName(std::string_view name) {
  if (name.empty() || name.size() > 200 || name.front() == '-' || name.front() == '.') return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.' || c == '@' || c == ':' || c == '\\';
    if (!ok) return false;
  }
  return true;
}

struct UnitState {
  std::string loadState;
  std::string activeState;
};

// nullopt: systemctl could not be run or did not answer.
std::optional<UnitState> queryUnit(const std::string& systemctl, const std::string& unit) {
  const CapturedRun run =
      runCaptured(systemctl, {"systemctl", "show", "--property=LoadState,ActiveState", "--", unit}, kCallLimit);
  if (!run.started || run.timedOut || run.exitCode != 0) return std::nullopt;
  UnitState state;
  std::string_view rest = run.output;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // The last line may lack its newline; rest then becomes empty and the loop ends.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // 10 and 12 are the lengths of the two prefixes. The lines may come in either order, and one
    // that is missing leaves its field empty.
    if (line.starts_with("LoadState=")) state.loadState = line.substr(10);
    if (line.starts_with("ActiveState=")) state.activeState = line.substr(12);
  }
  return state;
}

bool isStopped(const std::string& activeState) {
  return activeState == "inactive" || activeState == "failed";
}

}  // namespace

std::int32_t stopService(std::string_view serviceName) {
  const std::string systemctl = setting(settings::kSystemctlPath);
  if (::access(systemctl.c_str(), X_OK) != 0) return kServiceManagerUnavailable;
  if (!isUnitName(serviceName)) return kServiceNotFound;
  const std::string unit = std::string(serviceName) + ".service";

  const std::optional<UnitState> first = queryUnit(systemctl, unit);
  if (!first) return kServiceManagerUnavailable;
  if (first->loadState == "not-found" || first->loadState.empty()) return kServiceNotFound;
  if (first->activeState.empty()) return kServiceQueryFailed;
  if (isStopped(first->activeState)) return kServiceStopped;

  const CapturedRun stop = runCaptured(systemctl, {"systemctl", "stop", "--no-block", "--", unit}, kCallLimit);
  if (!stop.started || stop.timedOut || stop.exitCode != 0) return kServiceStopRefused;

  const auto limit = settingMs(settings::kServiceStopTimeoutMs);
  const auto pause = settingMs(settings::kServicePollMs);
  const auto deadline = steady_clock::now() + limit;
  for (;;) {
    const std::optional<UnitState> now = queryUnit(systemctl, unit);
    // A look that fails ends the wait, as a failed status query always has.
    if (!now || isStopped(now->activeState)) return kServiceStopped;
    if (steady_clock::now() >= deadline) return kServiceStopTimedOut;
    std::this_thread::sleep_for(
        std::min(pause, duration_cast<milliseconds>(deadline - steady_clock::now()) + milliseconds(1)));
  }
}

}  // namespace platform
