// libFuzzer target: the task-info reader on arbitrary text, then the writer
// on whatever it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/TaskInfoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  taskinfo::Document doc;
  if (taskinfo::parse(text, doc)) {
    taskinfo::Document again;
    taskinfo::parse(taskinfo::format(doc), again);
  }
  return 0;
}
