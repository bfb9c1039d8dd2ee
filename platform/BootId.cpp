/*
 * Reads the kernel's boot id afresh; any failed read gives empty.
 */
#include "platform/BootId.h"

#include <fstream>

namespace platform {

std::string bootId() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  if (!std::getline(in, id)) return {};
  return id;
}

}  // namespace platform
