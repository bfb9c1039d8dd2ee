// What both installer programs (the window and the terminal one) share at
// their entry: the maker's web service client, the paragraph of --help (and
// so of the manual pages) that says what the analytics send and how to stop
// them, and what Ctrl-C and SIGTERM do. Entry-point thread, but for the
// signals' own thread and the stop watchdog where said.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "config/CConfigure.h"
#include "config/ILabelSource.h"
#include "install/InstallerSession.h"
#include "platform/StopSignals.h"

// The maker's web service through the service client library; the stand-in
// answers as an unreachable service when no object can be made.
ServiceClientPtr makeWebServiceClient();

// The session both programs stand on, made one way: the maker's service
// through the service library, the process-wide analytics reporter (the
// entry point alone touches it; the session asks for it once the
// configuration is loaded), this program's version, and `labels` (the
// terminal installer's; the window hands the session its own before it
// starts). The signals reach it from now on.
class SessionStopSignals;
std::unique_ptr<InstallerSession> makeProgramSession(const ILabelSource* labels, bool logToStandardOutput,
                                                     SessionStopSignals& signals);

// The skin's configuration labels as the terminal installer reads them: the
// configuration file of the package linked into the program. (The window
// finds the same labels among its controls.)
CMapLabelSource linkedConfigurationLabels();

// "Analytics: each run reports ..." up to the opt-out, with the settings
// folders of this brand; ends with a line break.
std::string analyticsHelpText();

// Ctrl-C and SIGTERM ask the session in hand to stop, then run `also` (on the
// signals' thread). Made first in main, before any thread starts, so that a
// signal never reaches the log's crash handler.
//
// A stopped run ends within kStopLimit (1.8 s) of the first signal whatever
// hangs (a check waiting on the service manager, a prompt waiting for
// Enter, a collector that does not answer): a watchdog then flushes the log,
// writes the last words set for it and leaves with 130 or 143, without
// static destructors. The destructor (a run that ended in time) disarms it.
class SessionStopSignals {
 public:
  static constexpr std::chrono::milliseconds kStopLimit{1800};

  explicit SessionStopSignals(std::function<void()> also = {});
  ~SessionStopSignals();
  SessionStopSignals(const SessionStopSignals&) = delete;
  SessionStopSignals& operator=(const SessionStopSignals&) = delete;

  // The session signals reach from now on (nullptr: none). A signal that came
  // before a session was in hand stops it at once.
  void reach(InstallerSession* session);
  int received() const { return signals_.received(); }
  int exitCode() const { return signals_.exitCode(); }
  // The line the watchdog writes to standard error before it ends the run.
  void setLastWords(std::string line);

 private:
  void watch();

  std::mutex lock_;  // keeps the session alive while a signal's request is under way
  InstallerSession* session_ = nullptr;
  std::function<void()> also_;
  std::string lastWords_;  // under lock_
  std::condition_variable disarmed_;
  bool ending_ = false;  // under lock_: the destructor runs
  std::thread watchdog_;
  platform::StopSignals signals_;  // last: its thread uses the members above
};
