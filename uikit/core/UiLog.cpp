#include "uikit/core/UiLog.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace uikit {
namespace {
std::mutex gMutex;
LogSink gSink;
}  // namespace

void setLogSink(LogSink sink) {
  std::lock_guard lock(gMutex);
  gSink = std::move(sink);
}

void uiLog(std::string_view line) {
  std::lock_guard lock(gMutex);
  if (gSink) {
    gSink(line);
    return;
  }
  std::string text(line);
  text += '\n';
  // Without a sink, standard error is the last place the line can go.
  (void)std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace uikit
