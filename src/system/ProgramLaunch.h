// Starting the installed product and finding its main program.
//
// StartTargetMainExe takes the command line the callers build ("\"path\""
// with optional arguments after it) and turns it into an argument vector
// itself; the program is started directly, never through a shell, so
// nothing in the line can run anything else. Stateless; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CConfigure;
class IEventSink;

namespace FuntionImpl {

// The pieces of a command line: the program (in double quotes or up to the
// first blank), then arguments separated by blanks, where double quotes
// group blanks into one argument and \" stands for a quote character.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The folder the program is started in: the program path up to and including
// its last "/", empty when it has none.
std::string WorkingFolderFor(std::string_view programPath);

// 0 when the process was created, -1 otherwise (log line
// "CreateProcess failed (<errno>)" and the "Other"/"StartWindowError" event
// with the code as its label).
int StartTargetMainExe(std::string_view commandLine, IEventSink& events);

// The installed product's main program below installFolder: folder +
// Process_name when it exists, else the first match of findFileInSubfolders;
// empty when the configuration is not loaded, Process_name is not a plain
// file name, or nothing is found.
std::string productProgramPath(std::string_view installFolder, const CConfigure& config);

// Depth first below folder (ending with "/"): for each sub-folder, in the
// order of their names (byte order, so the result never depends on the file
// system's order), folder + sub + "/" + name if it exists, else the same
// search inside sub. Files directly in folder are not examined; folder links
// are not followed; at most kMaxSearchDepth levels are entered.
inline constexpr int kMaxSearchDepth = 16;
std::string findFileInSubfolders(std::string_view folder, std::string_view name);

}  // namespace FuntionImpl
