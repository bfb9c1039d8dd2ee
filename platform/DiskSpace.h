// Free space on the file system that holds (or will hold) a folder: statvfs
// on the nearest ancestor of the folder that exists, so a folder that is
// still to be created is measured where it will be.
//
// Thread-safe; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Bytes an unprivileged caller may still write; nullopt when no ancestor
// can be queried (an empty or relative path with nothing usable).
std::optional<std::uint64_t> availableDiskBytes(std::string_view folder);

}  // namespace platform
