#include "log/Log.h"

#include <easylogging++.h>

#include <algorithm>
#include <mutex>

#include "platform/Diagnostics.h"
#include "platform/Text.h"

// The library's storage and its crash handler (SIGFPE, SIGILL, SIGSEGV and
// SIGINT: log the crash report, then abort) are set up before main runs.
INITIALIZE_EASYLOGGINGPP

namespace qm::log {
namespace {

std::mutex& captureMutex() {
  static std::mutex m;
  return m;
}

std::vector<LogCapture*>& captures() {
  static std::vector<LogCapture*> list;
  return list;
}

// Lines logged before the log is configured wait here, so that they reach
// the product log in their order instead of going to standard output in
// the library's default format. Bounded: past the limit a line is written
// with the defaults at once rather than held.
constexpr std::size_t kMaxHeldLines = 1000;

struct HeldLine {
  const char* file;
  int line;
  const char* function;
  std::string message;
};

struct Holding {
  std::mutex mutex;
  bool released = false;
  std::vector<HeldLine> lines;
};

// Never destroyed: a thread may still log while static objects go away.
Holding& holding() {
  static Holding* h = new Holding;
  return *h;
}

void write(const char* file, int line, const char* function, const std::string& message) {
  el::base::Writer(el::Level::Info, file, static_cast<el::base::type::LineNumber>(line), function)
          .construct(1, el::base::consts::kDefaultLoggerId)
      << message;
}

// Writes the held lines with the configuration now in force; later lines
// are written at once. The lock is held while writing so that no line
// logged after the release can come before a held one.
void releaseHeld() {
  Holding& h = holding();
  std::lock_guard lock(h.mutex);
  if (h.released) return;
  h.released = true;
  for (const HeldLine& held : h.lines) write(held.file, held.line, held.function, held.message);
  h.lines.clear();
  h.lines.shrink_to_fit();
}

}  // namespace

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

LogLine::~LogLine() {
  // One call, one line: outside text (names, versions, server answers) may
  // carry line breaks and terminal escapes, and must not forge lines.
  std::string message = platform::printableText(stream_.str());
  {
    std::lock_guard lock(captureMutex());
    for (LogCapture* capture : captures()) capture->add(message);
  }
  Holding& h = holding();
  {
    std::lock_guard lock(h.mutex);
    if (!h.released && h.lines.size() < kMaxHeldLines) {
      h.lines.push_back({file_, line_, function_, std::move(message)});
      return;
    }
  }
  write(file_, line_, function_, message);
}

void configure(const std::string& filePath, bool toStandardOutput) {
  el::Configurations conf;
  conf.setToDefault();
  // The other levels keep their defaults but share the file, so that the
  // crash handler's report (a Fatal record) lands in the same log.
  if (!filePath.empty()) conf.setGlobally(el::ConfigurationType::Filename, filePath);
  conf.set(el::Level::Info, el::ConfigurationType::Format, kLineFormat);
  conf.set(el::Level::Info, el::ConfigurationType::Enabled, "true");
  conf.set(el::Level::Info, el::ConfigurationType::ToStandardOutput, toStandardOutput ? "true" : "false");
  conf.set(el::Level::Info, el::ConfigurationType::ToFile, filePath.empty() ? "false" : "true");
  el::Loggers::reconfigureLogger(el::base::consts::kDefaultLoggerId, conf);
  platform::setDiagnosticSink([](std::string_view line) { QMLOG << line; });
  releaseHeld();
}

void flush() {
  // A program that ends before configuring still shows its lines.
  releaseHeld();
  el::Loggers::flushAll();
}

LogCapture::LogCapture() : state_(new State) {
  std::lock_guard lock(captureMutex());
  captures().push_back(this);
}

LogCapture::~LogCapture() {
  {
    std::lock_guard lock(captureMutex());
    auto& list = captures();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  delete state_;
}

void LogCapture::add(std::string line) {
  std::lock_guard lock(state_->mutex);
  state_->lines.push_back(std::move(line));
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

bool LogCapture::contains(std::string_view fragment) const {
  return count(fragment) > 0;
}

std::size_t LogCapture::count(std::string_view fragment) const {
  std::lock_guard lock(state_->mutex);
  return static_cast<std::size_t>(std::count_if(state_->lines.begin(), state_->lines.end(), [&](const std::string& l) {
    return l.find(fragment) != std::string::npos;
  }));
}

}  // namespace qm::log
