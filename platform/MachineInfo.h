// What the machine says about itself, for the analytics client id: the
// processor's signature and feature flags, the file-system id of the root
// folder (the stand-in for the system volume's serial number), the network
// adapters with their hardware addresses, and random GUIDs.
//
// No state; safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct CpuidLeaf1 {
  std::uint32_t eax = 0;  // processor signature
  std::uint32_t edx = 0;  // feature flags
};

// CPUID leaf 1; nullopt on processors without the instruction or the leaf.
std::optional<CpuidLeaf1> cpuidLeaf1();

// The 64-bit file-system id of the folder folded into 32 bits, the size of
// the volume serial number it stands for; nullopt when statvfs fails.
std::optional<std::uint32_t> fileSystemId(std::string_view folder = "/");

struct NetworkAdapter {
  std::string name;                   // interface name, e.g. "enp3s0"
  std::vector<std::uint8_t> address;  // hardware address (6 bytes for Ethernet and Wi-Fi)
  bool pci = false;                   // the device sits on a PCI bus
  bool wireless = false;              // an IEEE 802.11 interface
};

// The adapters in the order the system lists them (getifaddrs), each once,
// classified through sysClassNet (normally "/sys/class/net/"). Interfaces
// without a link-layer address (loopback has an all-zero one and is kept)
// are left out.
std::vector<NetworkAdapter> networkAdapters(std::string_view sysClassNet = "/sys/class/net/");

// How one interface is classified, from its sysfs folder: a PCI device when
// its "device/subsystem" link ends in "/pci"; wireless when it has a
// "wireless" or "phy80211" entry.
void classifyAdapter(std::string_view sysClassNet, NetworkAdapter& adapter);

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
};

// A random (version 4) GUID from the kernel's random source.
Guid randomGuid();

}  // namespace platform
