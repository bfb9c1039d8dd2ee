// The texts the install road builds from numbers and names: the download
// duration label, the setup's argument vector and its log line, and the reuse
// decision over the marker file. (Language codes and the product page label
// are in language/LanguageTable.h.)
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace road {

// "0s" below one second, else the ten-second bucket "[a~bs]" holding the
// seconds (7 and 10 give "[1~10s]", 11 and 20 give "[11~20s]").
std::string durationLabel(std::uint32_t seconds);

// The setup's arguments (without the program itself), one element per
// argument: "/VERYSILENT", "/SP-", "/NORESTART", "/DIR=folder/",
// "/LANG=code" and, when logPath is not empty, "/LOG=logPath". Passed as a
// vector, so blanks or quotes in the folder never split or join arguments.
std::vector<std::string> setupArguments(std::string_view installFolder, std::string_view languageCode,
                                        std::string_view logPath);

// The same line as text for the log: " /VERYSILENT /SP- /NORESTART
// /DIR="folder/" /LANG=code /LOG="path"", cut to 1023 bytes.
std::string setupCommandLineText(std::string_view installFolder, std::string_view languageCode,
                                 std::string_view logPath);

// "<name>_Setup_YYYYMMDDhhmmss.log" for the local time now.
std::string setupLogName(std::string_view softwareName);

// Whether an earlier download may stay: the marker file's first line is
// "version###digest"; it must name this version and, lower-cased, one of the
// expected digests. markerLine is nullptr when there is no marker file.
bool reuseEarlierDownload(const std::string* markerLine, std::string_view version, std::string_view md5,
                          std::string_view md5Extra);

// The progress value of the set-up wait after `pass` passes (1 based):
// 1..9 for the first nine, then creeping towards 10.
float setupWaitStep(float previous);

// Formats the view's label template (one printf-style number conversion,
// such as "%0.f%%") with value; a template without exactly one number
// conversion gives the number alone.
std::string formatLabel(std::string_view labelTemplate, double value);

}  // namespace road
