/*
 * Measures free space by walking up from an absolute path until a component exists. With only
 * /data present, "/data/a/b/" is tried as /data/a/b, /data/a and then /data.
 */
#include "platform/DiskSpace.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <string>

namespace platform {

std::optional<std::uint64_t> availableDiskBytes(std::string_view folder) {
  if (folder.empty() || folder.front() != '/') return std::nullopt;
  std::string path(folder);
  // Each pass drops one component, so the walk ends at "/" at the latest.
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      struct statvfs fs {};
      if (::statvfs(path.c_str(), &fs) != 0) return std::nullopt;
      return static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
    }
    if (path == "/") return std::nullopt;
    const std::size_t slash = path.rfind('/');
    // A slash at index 0 is kept, so "/data" shortens to "/" and not to an empty path.
    path.resize(slash == 0 ? 1 : slash);
  }
}

}  // namespace platform
