#include "platform/Settings.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "brand/Brand.h"
#include "platform/Diagnostics.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "platform/TrustedPath.h"

namespace platform {
namespace {

struct SettingsState {
  std::mutex mutex;
  std::map<std::string, std::string, std::less<>> overrides;
  std::optional<std::map<std::string, std::string, std::less<>>> fileValues;
  // Said once the lock is let go: the diagnostic sink may read settings.
  std::vector<std::string> refusedFiles;
};

SettingsState& state() {
  static SettingsState s;
  return s;
}

void readSettingsFile(const std::string& path, std::map<std::string, std::string, std::less<>>& into,
                      std::vector<std::string>& refused) {
  if (!fileExists(path)) return;
  // A settings file names trust stores and the programs to run: one that
  // another user owns or may change is not read at all.
  std::string reason;
  if (!isTrustedPath(path, &reason)) {
    refused.push_back(" Settings file not read: " + reason);
    return;
  }
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::string_view view = trimBlanks(line);
    if (view.empty() || view.front() == '#') continue;
    const auto eq = view.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key = asciiLower(trimBlanks(view.substr(0, eq)));
    if (key.empty()) continue;
    into[key] = std::string(trimBlanks(view.substr(eq + 1)));
  }
}

std::map<std::string, std::string, std::less<>> loadFiles(std::vector<std::string>& refused) {
  std::map<std::string, std::string, std::less<>> values;
  if (const char* named = std::getenv("QM_SETTINGS_FILE"); named && *named) {
    readSettingsFile(named, values, refused);
    return values;
  }
  // The user's file is read last so that it wins over the system's.
  readSettingsFile(std::string("/etc/") + brand::kPrivateFolder + "/settings.conf", values, refused);
  readSettingsFile(userConfigFolder() + "settings.conf", values, refused);
  return values;
}

std::string envName(std::string_view key) {
  std::string name = "QM_";
  // Dots and dashes cannot stand in a shell variable name, so "a.b-c" becomes "QM_A_B_C".
  for (char c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '.' || c == '-') c = '_';
    name += c;
  }
  return name;
}

}  // namespace

std::string setting(std::string_view key, std::string_view builtinDefault) {
  const std::string lowered = asciiLower(key);
  SettingsState& s = state();
  {
    std::lock_guard lock(s.mutex);
    if (auto it = s.overrides.find(lowered); it != s.overrides.end()) return it->second;
  }
  if (const char* env = std::getenv(envName(lowered).c_str()); env && *env) return env;
  std::string value(builtinDefault);
  std::vector<std::string> refused;
  {
    std::lock_guard lock(s.mutex);
    if (!s.fileValues) s.fileValues = loadFiles(s.refusedFiles);
    if (auto it = s.fileValues->find(lowered); it != s.fileValues->end()) value = it->second;
    refused.swap(s.refusedFiles);
  }
  for (const std::string& line : refused) diagnostic(line);
  return value;
}

void overrideSetting(std::string_view key, std::string_view value) {
  SettingsState& s = state();
  std::lock_guard lock(s.mutex);
  if (value.empty()) {
    s.overrides.erase(asciiLower(key));
  } else {
    s.overrides[asciiLower(key)] = std::string(value);
  }
}

void reloadSettingFiles() {
  SettingsState& s = state();
  std::lock_guard lock(s.mutex);
  s.fileValues.reset();
}

std::string setting(const settings::Key& key) {
  return setting(key.name, key.builtin);
}

std::chrono::milliseconds settingMs(const settings::Key& key) {
  constexpr std::int64_t kDay = 24LL * 3600 * 1000;
  const auto builtin = parseLeadingInt64(key.builtin).value_or(0);
  const std::string text = setting(key.name, "");
  const auto value = parseLeadingInt64(text);
  // Comparing with the number written back refuses anything but plain digits: "1500" passes, while
  // "1500ms", "+5" and "007" fall back to the default.
  const bool usable = value && std::to_string(*value) == trimBlanks(text) && *value >= 1 && *value <= kDay;
  return std::chrono::milliseconds(usable ? *value : builtin);
}

namespace {

bool optsOut(std::string_view value) {
  value = trimBlanks(value);
  return !value.empty() && value != "0";
}

}  // namespace

bool doNotTrack() {
  const char* environment = std::getenv("DO_NOT_TRACK");
  // Either source is enough to opt out; "0" in the environment does not cancel the setting.
  return (environment != nullptr && optsOut(environment)) || optsOut(setting(settings::kDoNotTrack));
}

}  // namespace platform
