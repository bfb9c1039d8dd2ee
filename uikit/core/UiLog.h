// Where the kit writes its log lines. The kit knows no program logger: the
// program plugs one in at start-up; until then lines go to standard error.
#pragma once

#include <functional>
#include <string_view>

namespace uikit {

using LogSink = std::function<void(std::string_view line)>;

// Replaces the sink (nullptr restores standard error). Call before other
// threads use the kit.
void setLogSink(LogSink sink);

// Writes one line. Safe from any thread.
void uiLog(std::string_view line);

}  // namespace uikit
