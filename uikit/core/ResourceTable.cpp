/*
 * Keeps one map for the whole process from lower-case type and id to a block of bytes, guarded by
 * a mutex. Only pointer and size are stored, so the bytes must outlive their use.
 */
#include "uikit/core/ResourceTable.h"

#include <map>
#include <mutex>
#include <string>

#include "uikit/core/AttrParse.h"

namespace uikit {
namespace {
struct Table {
  std::mutex mutex;
  std::map<std::pair<std::string, int>, ResourceData> entries;
};
Table& table() {
  // Built on first call, so registrations in static initialisers work in whatever order they run.
  static Table t;
  return t;
}
}  // namespace

void ResourceTable::add(std::string_view type, int id, const unsigned char* data, std::size_t size) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  t.entries[{attr::lower(type), id}] = ResourceData{data, size};
}

bool ResourceTable::find(std::string_view type, int id, ResourceData& out) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.entries.find({attr::lower(type), id});
  if (it == t.entries.end()) return false;
  out = it->second;
  return true;
}

}  // namespace uikit
