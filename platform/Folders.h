// The folders the program works in: the user's private temporary folder
// (downloads and logs go there, and the program runs what it downloads, so
// it is never a predictable name in a world-writable folder), the
// Program Files stand-in, and the user's state and configuration folders.
// Every folder returned ends with "/"; an empty text means "not available".
#pragma once

#include <string>
#include <string_view>

namespace platform {

// $TMPDIR when it is a directory owned by this user, not a symlink and not
// writable by others, below folders that are this user's or root's and that
// nobody else may change (TrustedPath.h); else
// $XDG_CACHE_HOME/<private_folder>/ (~/.cache/...), created with mode 0700,
// under the same test. Empty when neither passes: callers then have no
// folder to download into or run from.
std::string userTempFolder();

// The setting programs_dir when set; else /opt/ when running as root, else
// ~/.local/opt/.
std::string programFilesFolder();

// $XDG_STATE_HOME/<private_folder>/ (~/.local/state/...), created on demand.
std::string userStateFolder();

// $XDG_CONFIG_HOME/<private_folder>/ (~/.config/...); not created.
std::string userConfigFolder();

bool runningAsRoot();

// Creates the folder and its missing parents (mode 0755 unless given).
// True when the folder exists afterwards.
bool createDirectories(std::string_view path, unsigned mode = 0755);

// True when path names a directory this user owns that is not a symlink and
// that group and others cannot write.
bool isPrivateDirectory(std::string_view path);

bool fileExists(std::string_view path);
bool directoryExists(std::string_view path);

// The folder of the running program's own file, ending with "/".
std::string ownProgramFolder();
std::string ownProgramPath();

}  // namespace platform
