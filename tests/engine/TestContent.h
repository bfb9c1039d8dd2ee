// Test helper: deterministic file contents that differ at every position,
// so a byte written at the wrong offset never goes unnoticed.
#pragma once

#include <cstdint>
#include <string>

namespace qmtest {

inline std::string patternContent(std::size_t size, std::uint32_t seed = 1) {
  std::string s(size, '\0');
  std::uint64_t x = 0x9E3779B97F4A7C15ULL ^ seed;
  for (std::size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    s[i] = static_cast<char>(x);
  }
  return s;
}

}  // namespace qmtest
