// Stopping a background service through systemd: "<name>.service", driven by
// the systemctl program with an argument vector (never a shell). The status
// numbers are the installer's own and never change:
//   0 stopped, or it was not running
//   1 the service manager is not available (no systemctl, not booted with
//     systemd, or it does not answer)
//   2 no such service (or a name that cannot be a unit name)
//   3 the state of the service cannot be read
//   4 the stop request was refused
//   5 the service did not reach "stopped" within the wait limit; it is left
//     stopping
//
// Settings: "systemctl_path" (default /usr/bin/systemctl),
// "service_stop_timeout_ms" (upper bound of the wait for "stopped", default
// 60000) and "service_poll_ms" (pause between two looks, default 250).
//
// Blocking; call from one thread at a time per service.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

enum ServiceStopStatus : std::int32_t {
  kServiceStopped = 0,
  kServiceManagerUnavailable = 1,
  kServiceNotFound = 2,
  kServiceQueryFailed = 3,
  kServiceStopRefused = 4,
  kServiceStopTimedOut = 5,
};

std::int32_t stopService(std::string_view serviceName);

}  // namespace platform
