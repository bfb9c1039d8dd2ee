#include "platform/SystemError.h"

#include <array>
#include <cstring>

namespace platform {

std::string systemErrorText(int error) {
  std::array<char, 256> buffer{};
  // The GNU strerror_r: it returns the text, in the buffer or in a constant of its own.
  return strerror_r(error, buffer.data(), buffer.size());
}

}  // namespace platform
