/*
 * Builds an identifier from CPUID registers, the root file system's id and a network adapter's
 * address, joined without separators; a part that can't be read is left out.
 */
#include "ClientId.h"

#include <cstdio>

namespace weblog {

std::string GetMachineId() {
  char text[32] = {};
  std::string id;
  if (const auto cpu = platform::cpuidLeaf1()) {
    std::snprintf(text, sizeof text, "%08X%08X", unsigned(cpu->edx), unsigned(cpu->eax));
    id = text;
  }
  if (const auto serial = platform::fileSystemId("/")) {
    // Not zero-padded, unlike the CPU part, so the length varies: 0x1A2B adds 1A2B.
    std::snprintf(text, sizeof text, "%X", unsigned(*serial));
    id += text;
  }
  return id;
}

std::string adapterAddressText(const std::vector<platform::NetworkAdapter>& adapters) {
  for (const auto& adapter : adapters) {
    // The first match wins, so the result depends on the list's order.
    if ((adapter.pci || adapter.wireless) && adapter.address.size() == 6) {
      char text[16] = {};
      const auto& a = adapter.address;
      std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
      return text;
    }
  }
  return {};
}

std::string GetClientId() {
  return GetMachineId() + adapterAddressText(platform::networkAdapters());
}

}  // namespace weblog
