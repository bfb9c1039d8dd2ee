// libFuzzer target: the size and redirect readers of the header text a
// header-only request collects (cut to 2000 characters like the real one).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/HeaderText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.size() > 2000) text = text.substr(0, 2000);
  (void)headertext::location(text);
  const std::int64_t length = headertext::contentLength(text);
  (void)length;
  return 0;
}
