/*
 * Turns a setting into a time limit and reads the opt-out from the environment, afresh on each
 * call.
 */
#include "WebLogSettings.h"

#include <cstdlib>
#include <string_view>

#include "platform/Settings.h"
#include "platform/Text.h"

namespace weblog {

long timeoutSettingMs(const char* key, long defaultMs) {
  const auto value = platform::parseLeadingInt64(platform::setting(key, ""));
  // A value out of range is replaced, not clamped: 86,400,000 (24 hours) passes, 86,400,001 gives
  // the default.
  if (!value || *value <= 0 || *value > 24L * 3600 * 1000) return defaultMs;
  return static_cast<long>(*value);
}

bool doNotTrack() {
  const char* value = std::getenv("DO_NOT_TRACK");
  return value && std::string_view(value) == "1";
}

}  // namespace weblog
