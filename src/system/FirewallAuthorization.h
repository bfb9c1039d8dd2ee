// Enters the installer's own program into the firewall's list of authorised
// programs once per start, so that its downloads and service requests are
// not blocked. Every step's result is checked; each failure is reported as
// one line through `write` (standard output by default, where the debug
// console shows it) and never stops the start-up. Nothing is ever removed.
//
// Threads: the start-up thread, before any window exists.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "system/IFirewallManager.h"

namespace FuntionImpl {

// The name of the list entry: the maker's name and "_steup1.0.0.1" (spelled
// as it always was).
std::string firewallEntryName();

using FirewallWriter = std::function<void(std::string_view line)>;
// Writes to standard output.
void WriteFirewallLine(std::string_view line);

// 0 when the current profile was obtained (whatever happened afterwards),
// -1 when the session could not start or there is no profile.
int AuthorizeProgramInFirewall(IFirewallManager& firewall, const std::string& path,
                               const FirewallWriter& write = WriteFirewallLine);

// The same for the running program's own file (read from the system, at
// its full length).
int AuthorizeOwnProgramInFirewall(IFirewallManager& firewall, const FirewallWriter& write = WriteFirewallLine);

// The steps, each reporting its own failures.
FwResult WindowsFirewallInitialize(IFirewallManager& firewall, const FirewallWriter& write);
FwResult WindowsFirewallAppIsEnabled(IFirewallManager& firewall, const std::string& path, bool& enabled,
                                     const FirewallWriter& write);
FwResult AddAuthorizedApplication(IFirewallManager& firewall, const std::string& path, const std::string& name,
                                  const FirewallWriter& write);

// "<what> failed: 0x%08lx\n".
std::string FirewallFailureLine(std::string_view what, FwResult result);

}  // namespace FuntionImpl
