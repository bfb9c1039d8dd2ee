// Does the installed product need a newer runtime than the machine has? The
// product names the version it needs in "NetFrameCheck.db" in its install
// folder; the installed version is in the registry store. Stateless; any
// thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace FuntionImpl {

inline constexpr const char* kNetFrameCheckFile = "NetFrameCheck.db";
inline constexpr const char* kNetFrameworkKey = "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Client";
// One read takes at most this many UTF-16 units; a longer line is read as
// several pieces.
inline constexpr std::size_t kNetFrameLineUnits = 1023;

using FourPartVersion = std::array<std::uint32_t, 4>;

// True when the required version is higher than the installed one; logs
// " LocalNetFrame: <installed>, NeedNetFrame: <required>" when there is a
// requirement.
bool WillShowNetFrameCheck(std::string_view installFolder);

// The value of NetFrameworkVersion in the [Settings] section (line end
// included, as read); empty when there is none, or the file is missing,
// unreadable or not a regular file.
std::string readRequiredNetVersion(std::string_view folder);

// The registered version text; empty when none.
std::string readInstalledNetVersion();

// "a.b.c.d": each piece as a leading decimal number (0 when none), missing
// pieces 0, pieces after the fourth ignored.
FourPartVersion parseVersion(std::string_view text);

}  // namespace FuntionImpl
