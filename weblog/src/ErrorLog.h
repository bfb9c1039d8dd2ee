// The library's own error log, kept apart from the installer's log because
// the library also serves other programs: "Logs/.log" beside the running
// program's file. Each line starts with the local time as
// "[year/month/day-hour:minute:second] ". When the "Logs" folder does not
// exist nothing is written, so a program opts in by creating the folder.
//
// Thread-safe: lines from several threads never interleave.
#pragma once

#include <string>
#include <string_view>

namespace weblog {

void LogError(std::string_view message);

// The path the lines go to, computed once per process.
const std::string& errorLogPath();

}  // namespace weblog
