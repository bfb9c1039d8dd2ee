// The monotonic millisecond clock that stands in for the system tick count.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, wrapping at 2^32 like the tick
// count the timing rules are written for; take differences as uint32_t.
std::uint32_t tickCount();

// The same clock without the wrap.
std::uint64_t tickCount64();

}  // namespace platform
