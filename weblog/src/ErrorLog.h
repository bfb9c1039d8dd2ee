// The library's own error log, kept apart from the installer's log because
// the library also serves other programs: "Logs/.log" in the user's private
// temporary folder (platform::userTempFolder). Each line starts with the
// local time as "[year/month/day-hour:minute:second] ". When the "Logs"
// folder does not exist nothing is written, so a user opts in by creating
// the folder; a folder that is not private to the user (a link, another
// user's, writable by others) is treated as missing, and the file itself is
// opened without following a link and written only when it is the user's.
//
// Thread-safe: lines from several threads never interleave.
#pragma once

#include <string>
#include <string_view>

namespace weblog {

void LogError(std::string_view message);

// The path the lines go to; empty when there is no private folder.
std::string errorLogPath();

}  // namespace weblog
