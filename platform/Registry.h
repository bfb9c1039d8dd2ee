// The registry store: a small hierarchical store that stands in for the
// Windows registry. One XML file per hive; key paths use "\" and, like value
// names, compare without regard to ASCII case ("SoftWare" and "SOFTWARE" are
// one key). Values are REG_SZ text or multi-string lists.
//
// Every change is read-modify-write of the hive file under an exclusive
// lock (flock on "<hive>.lock"), written to a temporary file and renamed
// over the old one, so two processes writing at once never lose an update and
// a reader never sees half a file. A hive file that cannot be parsed is
// moved aside as "<hive>.damaged-<time>-<pid>" with one diagnostic line, and
// the store goes on with an empty hive.
//
// Where the hives live: the setting "registry_dir" when set (both hives);
// else HKLM in /var/lib/<private_folder>/registry/ when running as root and in the
// user's state folder otherwise, and HKCU always in the user's state folder.
//
// Thread-safe; any thread, any process.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

enum class Root { LocalMachine, CurrentUser };

std::optional<std::string> readString(Root root, std::string_view key, std::string_view name);
bool writeString(Root root, std::string_view key, std::string_view name, std::string_view value);

std::optional<std::vector<std::string>> readMultiString(Root root, std::string_view key, std::string_view name);
bool writeMultiString(Root root, std::string_view key, std::string_view name, const std::vector<std::string>& values);

bool deleteValue(Root root, std::string_view key, std::string_view name);
bool createKey(Root root, std::string_view key);
bool keyExists(Root root, std::string_view key);
// Removes the key and every key below it.
bool deleteKey(Root root, std::string_view key);

// Path of the hive file, for diagnostics and tests.
std::string hiveFilePath(Root root);

}  // namespace platform::registry
