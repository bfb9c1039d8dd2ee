// The firewall manager of a system without per-program firewall rules (a
// Linux desktop's firewall filters ports and zones, not programs): every
// attempt ends at the manager with fw::kNotAvailable, so the authorisation
// reports that no manager exists and changes nothing.
//
// Threads: stateless; any thread.
#pragma once

#include "system/IFirewallManager.h"

class CUnavailableFirewall final : public IFirewallManager {
 public:
  FwResult initializeSession() override { return fw::kOk; }
  void uninitializeSession() override {}
  FwResult createManager() override { return fw::kNotAvailable; }
  FwResult localPolicy() override { return fw::kNotAvailable; }
  FwResult currentProfile() override { return fw::kNotAvailable; }
  void releaseManager() override {}
  void releaseProfile() override {}
  FwResult authorizedApplications() override { return fw::kNotAvailable; }
  FwResult item(const std::string&) override { return fw::kNotAvailable; }
  FwResult itemEnabled(bool& enabled) override {
    enabled = false;
    return fw::kNotAvailable;
  }
  FwResult createApplication() override { return fw::kNotAvailable; }
  FwResult putProcessImageFileName(const std::string&) override { return fw::kNotAvailable; }
  FwResult putScopeAll() override { return fw::kNotAvailable; }
  FwResult putIpVersionAny() override { return fw::kNotAvailable; }
  FwResult putEnabled(bool) override { return fw::kNotAvailable; }
  FwResult putName(const std::string&) override { return fw::kNotAvailable; }
  FwResult add() override { return fw::kNotAvailable; }
  void releaseApplications() override {}
};
