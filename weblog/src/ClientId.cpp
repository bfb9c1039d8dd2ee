#include "ClientId.h"

#include "platform/Text.h"

namespace weblog {

std::string GetMachineId() {
  std::string id;
  if (const auto cpu = platform::cpuidLeaf1()) {
    id = platform::formatText("%08X%08X", unsigned(cpu->edx), unsigned(cpu->eax));
  }
  if (const auto serial = platform::fileSystemId("/")) id += platform::formatText("%X", unsigned(*serial));
  return id;
}

std::string adapterAddressText(const std::vector<platform::NetworkAdapter>& adapters) {
  for (const auto& adapter : adapters) {
    if ((adapter.pci || adapter.wireless) && adapter.address.size() == 6) {
      const auto& a = adapter.address;
      return platform::formatText("%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
    }
  }
  return {};
}

std::string GetClientId() {
  return GetMachineId() + adapterAddressText(platform::networkAdapters());
}

}  // namespace weblog
