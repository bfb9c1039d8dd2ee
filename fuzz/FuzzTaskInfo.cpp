// libFuzzer target: the task-info reader on arbitrary text; whatever it
// accepts, the writer must write so that the reader reads it back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/TaskInfoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  taskinfo::Document doc;
  if (taskinfo::parse(text, doc)) {
    const std::string written = taskinfo::format(doc);
    taskinfo::Document again;
    if (!taskinfo::parse(written, again) || taskinfo::format(again) != written) __builtin_trap();
  }
  return 0;
}
