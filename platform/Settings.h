// Settings: service addresses, trust stores, folders. Each caller names the
// built-in default where it asks, so the default lives beside its use.
//
// A value is looked up, first match wins, in:
//   1. overrides set in this process (tests, command-line options);
//   2. the environment: QM_ + the key in capitals ("collect_url" -> QM_COLLECT_URL);
//   3. the settings file named by $QM_SETTINGS_FILE, else the user's file
//      $XDG_CONFIG_HOME/quillmarsh/settings.conf (~/.config/...), then the
//      system file /etc/quillmarsh/settings.conf;
//   4. the caller's built-in default.
// Settings files hold "key = value" lines; "#" starts a comment.
//
// Thread-safe: any thread may read; overrides are meant for start-up and tests.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string setting(std::string_view key, std::string_view builtinDefault);

// Sets or (with an empty value) clears a process-wide override.
void overrideSetting(std::string_view key, std::string_view value);
void clearSettingOverrides();

// Forgets the files read so far; the next look-up reads them again.
void reloadSettingFiles();

}  // namespace platform
