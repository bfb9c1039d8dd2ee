// Settings: service addresses, trust stores, folders. Every key, with its
// type, built-in default and meaning, is in SettingKeys.h; callers name a key
// from there.
//
// A value is looked up, first match wins, in:
//   1. overrides set in this process (tests, command-line options);
//   2. the environment: QM_ + the key in capitals ("collect_url" -> QM_COLLECT_URL);
//   3. the settings file named by $QM_SETTINGS_FILE, else the user's file
//      $XDG_CONFIG_HOME/<private_folder>/settings.conf (~/.config/...), then the
//      system file /etc/<private_folder>/settings.conf;
//   4. the caller's built-in default.
// Settings files hold "key = value" lines; "#" starts a comment. A file is
// read only when it, and every folder above it, is the user's or root's and
// nobody else may write to it (TrustedPath.h); a file that fails is left
// unread, with one diagnostic line.
//
// Thread-safe: any thread may read; overrides are meant for start-up and tests.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/SettingKeys.h"

namespace platform {

// The key's value, else its built-in default.
std::string setting(const settings::Key& key);
// A millisecond value by the one rule: a whole number from 1 to a day (24 h);
// anything else, or nothing, gives the key's built-in default.
std::chrono::milliseconds settingMs(const settings::Key& key);
// The user opted out of reports: DO_NOT_TRACK set to anything but empty or
// "0", or the setting do_not_track so. Nothing that carries an identifier
// or an event leaves the machine then.
bool doNotTrack();

// The raw look-up of any key with the caller's default.
std::string setting(std::string_view key, std::string_view builtinDefault);

// Sets or (with an empty value) clears a process-wide override.
void overrideSetting(std::string_view key, std::string_view value);

// Forgets the files read so far; the next look-up reads them again.
void reloadSettingFiles();

}  // namespace platform
