/*
 * Gathers hardware facts from the processor, the file system and the kernel's interface list, and
 * makes random GUIDs. networkAdapters() takes names and addresses from getifaddrs and has
 * classifyAdapter() fill in the two flags from each interface's sysfs folder. Failures show in the
 * results, as nullopt, an empty list or flags left as they were, and not as exceptions of their
 * own.
 */
#include "platform/MachineInfo.h"

#include <cpuid.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace platform {

std::optional<CpuidLeaf1> cpuidLeaf1() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return std::nullopt;
  return CpuidLeaf1{eax, edx};
}

std::optional<std::uint32_t> fileSystemId(std::string_view folder) {
  struct statvfs info {};
  if (::statvfs(std::string(folder).c_str(), &info) != 0) return std::nullopt;
  const auto id = static_cast<std::uint64_t>(info.f_fsid);
  // Both halves of the id affect the result: 0x0000000100000002 gives 0x00000003.
  return static_cast<std::uint32_t>(id ^ (id >> 32));
}

namespace {

// lstat and not stat: a link counts as an entry even when its target cannot be reached.
bool entryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string linkTarget(const std::string& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

void classifyAdapter(std::string_view sysClassNet, NetworkAdapter& adapter) {
  // An interface name never contains "/" (the kernel refuses it), but the
  // name came from outside this function: do not let it climb the tree.
  if (adapter.name.empty() || adapter.name.find('/') != std::string::npos || adapter.name == "." ||
      adapter.name == "..") {
    return;
  }
  std::string base(sysClassNet);
  if (!base.empty() && base.back() != '/') base += '/';
  base += adapter.name;
  const std::string subsystem = linkTarget(base + "/device/subsystem");
  // A target such as ../../../../bus/pci passes. An interface without a device link gives an empty
  // text, which the size test rejects before compare could be given a position out of range.
  adapter.pci = subsystem.size() >= 4 && subsystem.compare(subsystem.size() - 4, 4, "/pci") == 0;
  adapter.wireless = entryExists(base + "/wireless") || entryExists(base + "/phy80211");
}

std::vector<NetworkAdapter> networkAdapters(std::string_view sysClassNet) {
  std::vector<NetworkAdapter> adapters;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return adapters;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // An interface is also listed once for each of its IP addresses; the AF_PACKET entry is the
    // one that carries the hardware address.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || !entry->ifa_name) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    // The reported length can exceed the eight bytes of sll_addr, so it is capped to keep the copy
    // inside the field.
    const std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
    NetworkAdapter adapter;
    adapter.name = entry->ifa_name;
    if (std::any_of(adapters.begin(), adapters.end(), [&](const NetworkAdapter& a) { return a.name == adapter.name; }))
      continue;
    adapter.address.assign(link->sll_addr, link->sll_addr + length);
    classifyAdapter(sysClassNet, adapter);
    adapters.push_back(std::move(adapter));
  }
  ::freeifaddrs(list);
  return adapters;
}

Guid randomGuid() {
  std::uint8_t bytes[16] = {};
  std::size_t filled = 0;
  // getrandom blocks only before the kernel's pool is first seeded, and a
  // short read happens only on a signal: retry a bounded number of times.
  for (int attempt = 0; attempt < 8 && filled < sizeof bytes; ++attempt) {
    const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n > 0) filled += static_cast<std::size_t>(n);
  }
  Guid guid;
  std::memcpy(&guid.data1, bytes, 4);
  std::memcpy(&guid.data2, bytes + 4, 2);
  std::memcpy(&guid.data3, bytes + 6, 2);
  std::memcpy(guid.data4.data(), bytes + 8, 8);
  // Only the top four bits are replaced: 0xABCD becomes 0x4BCD.
  guid.data3 = static_cast<std::uint16_t>((guid.data3 & 0x0FFF) | 0x4000);   // version 4
  guid.data4[0] = static_cast<std::uint8_t>((guid.data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
  return guid;
}

}  // namespace platform
