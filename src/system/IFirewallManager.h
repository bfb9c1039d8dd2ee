// The firewall's list of authorised programs, one call per step of entering
// a program into it, so that the authorisation (FirewallAuthorization.h) can
// check and report every step by itself. Results follow the system's
// convention for such calls: 0 or a positive number is success, a negative
// number (0x8xxxxxxx) is the failure code reported to the user.
//
// An implementation keeps the objects the steps produce (manager, policy,
// profile, list, new entry) between calls; one authorisation runs at a time.
//
// Threads: one thread at a time (the start-up thread).
#pragma once

#include <cstdint>
#include <string>

using FwResult = std::int32_t;

namespace fw {

inline constexpr FwResult kOk = 0;
inline constexpr FwResult kFalse = 1;  // success: the session was open already
inline constexpr FwResult kChangedMode = static_cast<FwResult>(0x80010106u);
inline constexpr FwResult kOutOfMemory = static_cast<FwResult>(0x8007000Eu);
inline constexpr FwResult kFail = static_cast<FwResult>(0x80004005u);
// No firewall manager on this system ("class not registered").
inline constexpr FwResult kNotAvailable = static_cast<FwResult>(0x80040154u);

inline bool succeeded(FwResult r) {
  return r >= 0;
}

}  // namespace fw

class IFirewallManager {
 public:
  virtual ~IFirewallManager() = default;

  // The session the firewall's objects live in (kChangedMode: the thread
  // runs another kind of session already, which may be used but not ended).
  virtual FwResult initializeSession() = 0;
  virtual void uninitializeSession() = 0;

  // The current profile: the manager, its local policy, the policy's
  // current profile. releaseManager() drops manager and policy.
  virtual FwResult createManager() = 0;
  virtual FwResult localPolicy() = 0;
  virtual FwResult currentProfile() = 0;
  virtual void releaseManager() = 0;
  virtual void releaseProfile() = 0;

  // The profile's list of authorised programs.
  virtual FwResult authorizedApplications() = 0;
  // The list's entry for a program: a failure means it has none.
  virtual FwResult item(const std::string& path) = 0;
  virtual FwResult itemEnabled(bool& enabled) = 0;

  // A new entry, filled in and added to the list.
  virtual FwResult createApplication() = 0;
  virtual FwResult putProcessImageFileName(const std::string& path) = 0;
  virtual FwResult putScopeAll() = 0;
  virtual FwResult putIpVersionAny() = 0;
  virtual FwResult putEnabled(bool enabled) = 0;
  virtual FwResult putName(const std::string& name) = 0;
  virtual FwResult add() = 0;
  // Drops the list, the looked-up entry and the new entry.
  virtual void releaseApplications() = 0;
};
