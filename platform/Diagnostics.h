// How the platform layer reports what went wrong without knowing the
// program's logger: the program plugs its log in at start-up; until then (and
// in programs that never do) lines go to standard error.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

using DiagnosticSink = std::function<void(std::string_view line)>;

// Replaces the sink. Call it once at start-up, before other threads run.
void setDiagnosticSink(DiagnosticSink sink);

// Writes one line. Safe from any thread.
void diagnostic(std::string_view line);

}  // namespace platform
