// The analytics client id: the machine id (processor signature and feature
// flags, then the root file system's id) followed by the hardware address
// of the first PCI or wireless adapter. Each client object finds it once
// and keeps it for its hits.
#pragma once

#include <string>
#include <vector>

#include "platform/MachineInfo.h"

namespace weblog {

// "%08X%08X" of CPUID leaf 1 (EDX, then EAX), then "%X" of the file-system
// id of "/" when it can be read.
std::string GetMachineId();

// GetMachineId followed by the adapter address ("%02X" per byte), or by
// nothing when no adapter qualifies.
std::string GetClientId();

// The first adapter, in list order, that is on a PCI bus or wireless and
// has a 6-byte address, as 12 upper-case hex digits; empty when none.
std::string adapterAddressText(const std::vector<platform::NetworkAdapter>& adapters);

}  // namespace weblog
