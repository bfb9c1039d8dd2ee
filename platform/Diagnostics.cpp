#include "platform/Diagnostics.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace platform {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

DiagnosticSink& sinkSlot() {
  static DiagnosticSink sink;
  return sink;
}

}  // namespace

void setDiagnosticSink(DiagnosticSink sink) {
  std::lock_guard lock(sinkMutex());
  sinkSlot() = std::move(sink);
}

void diagnostic(std::string_view line) {
  DiagnosticSink sink;
  {
    std::lock_guard lock(sinkMutex());
    sink = sinkSlot();
  }
  if (sink) {
    sink(line);
  } else {
    // Without a sink, standard error is the last place a diagnostic can go.
    (void)std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

}  // namespace platform
