// Resources linked into the executable (the skin package is "ZIPRES" 138).
// The build generates a registration for each embedded blob; registrations
// run during static initialisation, look-ups afterwards from any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace uikit {

struct ResourceData {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

class ResourceTable {
 public:
  // Type names compare without regard to case. A second registration of the
  // same type and id replaces the first (the last linked wins).
  static void add(std::string_view type, int id, const unsigned char* data, std::size_t size);
  static bool find(std::string_view type, int id, ResourceData& out);
};

}  // namespace uikit
