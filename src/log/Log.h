// The program's log: one Easylogging++ logger, "default", Info level only.
//
//   QMLOG << " Get Contentlength = " << size;
//
// Each line records its call site (file, line, function signature); the
// line format prints the time, the thread id and the message. Messages are
// made valid UTF-8 with control characters escaped (platform::printableText)
// before they are written, so a message is always exactly one line. Any
// thread may log; a line held until configuration is written with the time
// and thread of that moment.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace qm::log {

// One log line, written when the object goes away (end of the statement).
class LogLine {
 public:
  LogLine(const char* file, int line, const char* function) : file_(file), line_(line), function_(function) {}
  ~LogLine();
  LogLine(const LogLine&) = delete;
  LogLine& operator=(const LogLine&) = delete;
  std::ostream& stream() { return stream_; }

 private:
  const char* file_;
  int line_;
  const char* function_;
  std::ostringstream stream_;
};

inline constexpr const char* kLineFormat = "%datetime--[Thread](%thread) %msg";

// Lines logged before the log is configured are held (in order, up to a
// bound) and written when configure() is called, so the product log holds
// them too, or by flush() with the library's defaults.

// Points the Info level at a file (and standard output when asked), in the
// line format above; the other levels keep the library's defaults. Also
// routes the platform layer's diagnostics into the log, and writes the held
// lines there. Call once, before other threads log; an empty path leaves
// the file off.
void configure(const std::string& filePath, bool toStandardOutput = true);

// Writes the held lines (with the configuration in force) and buffered
// lines to their file.
void flush();

// Collects the lines written while it exists, for tests. Thread-safe.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(std::string_view fragment) const;
  std::size_t count(std::string_view fragment) const;
  void add(std::string line);

 private:
  struct State;
  State* state_;
};

}  // namespace qm::log

#define QMLOG ::qm::log::LogLine(__FILE__, __LINE__, __PRETTY_FUNCTION__).stream()
