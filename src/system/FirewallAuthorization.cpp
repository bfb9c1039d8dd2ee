#include "system/FirewallAuthorization.h"

#include <cstdint>
#include <cstdio>

#include "brand/Brand.h"
#include "platform/Folders.h"
#include "platform/Text.h"

namespace FuntionImpl {

std::string firewallEntryName() {
  return std::string(brand::kMakerName) + "_steup1.0.0.1";
}

namespace {

std::string stateLine(const std::string& path, const char* state) {
  return "Authorized application " + path + " is " + state + " in the firewall.\n";
}

}  // namespace

void WriteFirewallLine(std::string_view line) {
  // The lines only tell a watcher of the console; the result is returned.
  (void)std::fwrite(line.data(), 1, line.size(), stdout);
  (void)std::fflush(stdout);
}

std::string FirewallFailureLine(std::string_view what, FwResult result) {
  return std::string(what) +
         " failed: " + platform::formatText("0x%08x", static_cast<unsigned>(static_cast<std::uint32_t>(result))) + "\n";
}

FwResult WindowsFirewallInitialize(IFirewallManager& firewall, const FirewallWriter& write) {
  FwResult hr = firewall.createManager();
  if (!fw::succeeded(hr)) {
    write(FirewallFailureLine("CoCreateInstance", hr));
  } else if (hr = firewall.localPolicy(); !fw::succeeded(hr)) {
    write(FirewallFailureLine("get_LocalPolicy", hr));
  } else if (hr = firewall.currentProfile(); !fw::succeeded(hr)) {
    write(FirewallFailureLine("get_CurrentProfile", hr));
  }
  // Runs after a failed step too, even when createManager() gave nothing, so an implementation
  // must accept that. The profile is kept, as the list is read from it later.
  firewall.releaseManager();
  return hr;
}

FwResult WindowsFirewallAppIsEnabled(IFirewallManager& firewall, const std::string& path, bool& enabled,
                                     const FirewallWriter& write) {
  enabled = false;
  FwResult hr = firewall.authorizedApplications();
  if (!fw::succeeded(hr)) {
    write(FirewallFailureLine("get_AuthorizedApplications", hr));
  } else if (path.empty() || path.find('\0') != std::string::npos) {
    // A path that is empty or holds a NUL is refused before the lookup and reported as a failed
    // string allocation.
    hr = fw::kOutOfMemory;
    write(FirewallFailureLine("SysAllocString", hr));
  } else if (!fw::succeeded(firewall.item(path))) {
    // Not in the list at all.
    hr = fw::kOk;
    // A failed lookup counts as a successful answer of "disabled"; returning its code would keep
    // the caller from adding the entry.
    write(stateLine(path, "disabled"));
  } else if (hr = firewall.itemEnabled(enabled); !fw::succeeded(hr)) {
    // The failed call may have written to `enabled`, so it is reset.
    enabled = false;
    write(FirewallFailureLine("get_Enabled", hr));
  } else {
    write(stateLine(path, enabled ? "enabled" : "disabled"));
  }
  firewall.releaseApplications();
  return hr;
}

FwResult AddAuthorizedApplication(IFirewallManager& firewall, const std::string& path, const std::string& name,
                                  const FirewallWriter& write) {
  bool enabled = false;
  FwResult hr = WindowsFirewallAppIsEnabled(firewall, path, enabled, write);
  if (!fw::succeeded(hr)) {
    write(FirewallFailureLine("WindowsFirewallAppIsEnabled", hr));
    return hr;
  }
  if (enabled) return fw::kOk;

  // Each step in turn; a failure is reported and ends the attempt, so "is
  // now enabled" only follows an entry that was really added. Scope, IP
  // version and the enabled flag are set without a look at their results:
  // an entry refused one of them is still added with what it took.
  struct Step {
    const char* what;
    std::function<FwResult()> run;
    bool checked;
  };
  const Step steps[] = {
      {"get_AuthorizedApplications", [&] { return firewall.authorizedApplications(); }, true},
      {"CoCreateInstance", [&] { return firewall.createApplication(); }, true},
      {"put_ProcessImageFileName", [&] { return firewall.putProcessImageFileName(path); }, true},
      {"put_Scope", [&] { return firewall.putScopeAll(); }, false},
      {"put_IpVersion", [&] { return firewall.putIpVersionAny(); }, false},
      {"put_Enabled", [&] { return firewall.putEnabled(true); }, false},
      {"SysAllocString", [&] { return name.empty() ? fw::kOutOfMemory : fw::kOk; }, true},
      {"put_Name", [&] { return firewall.putName(name); }, true},
      {"Add", [&] { return firewall.add(); }, true},
  };
  for (const Step& step : steps) {
    const FwResult stepResult = step.run();
    if (!step.checked) continue;
    hr = stepResult;
    if (!fw::succeeded(hr)) {
      write(FirewallFailureLine(step.what, hr));
      break;
    }
  }
  if (fw::succeeded(hr)) write(stateLine(path, "now enabled"));
  firewall.releaseApplications();
  return hr;
}

int AuthorizeProgramInFirewall(IFirewallManager& firewall, const std::string& path, const FirewallWriter& write) {
  const FwResult init = firewall.initializeSession();
  // kChangedMode is a negative code, so it needs its own exception here: the session already
  // running on the thread is used.
  if (!fw::succeeded(init) && init != fw::kChangedMode) {
    write(FirewallFailureLine("CoInitializeEx", init));
    return -1;
  }
  int result = 0;
  const FwResult hr = WindowsFirewallInitialize(firewall, write);
  if (!fw::succeeded(hr)) {
    write(FirewallFailureLine("WindowsFirewallInitialize", hr));
    result = -1;
  } else {
    // The result is dropped: its failures are already written, and the return value only tells
    // whether the profile was obtained.
    AddAuthorizedApplication(firewall, path, firewallEntryName(), write);
  }
  firewall.releaseProfile();
  // Comes after releaseProfile() because the objects live in the session. kFalse counts as success
  // and is balanced here; kChangedMode is not, since that session belongs to someone else.
  if (fw::succeeded(init)) firewall.uninitializeSession();
  return result;
}

int AuthorizeOwnProgramInFirewall(IFirewallManager& firewall, const FirewallWriter& write) {
  return AuthorizeProgramInFirewall(firewall, platform::ownProgramPath(), write);
}

}  // namespace FuntionImpl
