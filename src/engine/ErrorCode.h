// The result of the download engine's set-up steps. Callers only tell
// EC_SUCCESS from everything else; the numbers never change.
#pragma once

#include <cstdint>

using errorcode = std::int32_t;

inline constexpr errorcode EC_SUCCESS = 1;
inline constexpr errorcode EC_CONTENT_LENGTH_FAIL = 6;
inline constexpr errorcode EC_OPEN_FILE_FAIL = 7;
// The remote size does not fit the download folder (or is beyond any plan).
inline constexpr errorcode EC_DISK_SPACE_FAIL = 8;
