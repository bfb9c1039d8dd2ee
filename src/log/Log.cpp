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

}  // namespace

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

LogLine::~LogLine() {
  // One call, one line: outside text (names, versions, server answers) may
  // carry line breaks and terminal escapes, and must not forge lines.
  const std::string message = platform::printableText(stream_.str());
  el::base::Writer(el::Level::Info, file_, static_cast<el::base::type::LineNumber>(line_), function_)
          .construct(1, el::base::consts::kDefaultLoggerId)
      << message;
  std::lock_guard lock(captureMutex());
  for (LogCapture* capture : captures()) capture->add(message);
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
}

void flush() { el::Loggers::flushAll(); }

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

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

std::size_t LogCapture::count(std::string_view fragment) const {
  std::lock_guard lock(state_->mutex);
  return static_cast<std::size_t>(std::count_if(state_->lines.begin(), state_->lines.end(), [&](const std::string& l) {
    return l.find(fragment) != std::string::npos;
  }));
}

}  // namespace qm::log
