// The four-part file version that stands in for a Windows version resource:
// our build writes it into an ELF note (VersionNote.cpp.in) of every program.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

using FileVersion = std::array<std::uint32_t, 4>;

// The version note of an ELF file; nullopt for a file that is missing, not
// ELF, or carries no note.
std::optional<FileVersion> readFileVersion(std::string_view path);

}  // namespace platform
