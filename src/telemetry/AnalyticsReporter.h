// The process-wide analytics reporter: the one IEventSink the installer's
// subsystems send their events to (catalogue in EventCatalogue.h). An event
// goes out either at once on the caller's thread (immediate) or through a
// queue that a background sender thread drains. Every hit carries seven
// custom dimensions describing the program, the channel, the product and
// the machine.
//
// Threads:
//   - Instance, SetContext, SendEvent, BuildCustomDimensions: any thread.
//     A queued SendEvent waits at most 200 ms for the queue lock and never
//     for the network; when the lock stays busy the event is dropped.
//   - An immediate SendEvent blocks its caller for one hit (at most the
//     hit's time limit), and also while the sender is inside a hit: the
//     two paths share the client's one transfer, so hits are serialised.
//   - The sender thread (started by the constructor) first identifies the
//     machine (EnsureUser), then sends queued events one by one, polling an
//     empty queue every 500 ms.
//   - Shutdown (at process exit, or by the owner; idempotent): stops the
//     sender, discards queued events, and releases the client once the
//     sender has ended. It waits for the sender at most one hit's time
//     limit, which is shorter than a whole identification (up to three
//     discovery, three user and five location requests of several seconds
//     each), so the sender may still be running when it returns: then it
//     returns false and the client stays with the sender. A sender still
//     running uses the process's settings, registry and log, so a program
//     told false must not run its static destructors: it flushes its log
//     and leaves with std::_Exit.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "events/IEventSink.h"
#include "telemetry/QueueLock.h"
#include "weblog/IWebLog.h"

// What the reporter says about the program and the machine in every hit.
struct ReporterFacts {
  std::string appVersion;      // file version of the program, e.g. 2.5.0.12
  std::string osText;          // OS name + " 64bit" / " 32bit"
  std::string localeLanguage;  // UI locale name before its first "_"
  std::string localeCountry;   // after it

  // The facts of the running process.
  static ReporterFacts current();
};

class AnalyticsReporter final : public IEventSink {
 public:
  using ClientPtr = std::unique_ptr<IWebLog, void (*)(IWebLog*)>;

  static constexpr std::chrono::milliseconds kQueueLockWait{200};
  static constexpr std::chrono::milliseconds kIdlePoll{500};
  static constexpr int kEnsureUserCalls = 3;
  static constexpr const char* kAppName = "Downloader";

  // The process's reporter, made on first use with a client from
  // CreateExportObj; Shutdown runs at process exit.
  static AnalyticsReporter& Instance();

  // A reporter of its own (tests, tools); a null client is allowed.
  AnalyticsReporter(ClientPtr client, ReporterFacts facts);
  ~AnalyticsReporter() override;
  AnalyticsReporter(const AnalyticsReporter&) = delete;
  AnalyticsReporter& operator=(const AnalyticsReporter&) = delete;

  void SetContext(int siteId, std::string productName, std::string downloadAddress);
  // Immediate: the hit's result (0 sent; -1 no client or failed; -2, -3).
  // Queued: 0, also when the event was dropped.
  int SendEvent(std::string_view category, std::string_view action, std::string_view label,
                bool immediate = false) override;
  std::string BuildCustomDimensions() const;
  // True when the sender has ended; false when it is still busy after the
  // wait (see the thread notes above).
  bool Shutdown();

  // Tools and tests: waits (at most limit) until the machine is identified,
  // the queue is empty and the sender is not inside a hit; true when it got
  // there.
  bool waitUntilIdle(std::chrono::milliseconds limit);
  // Tests: the queue lock, to hold it from outside.
  QueueLock& queueLockForTest() { return queueLock_; }

 private:
  struct Event {
    std::string category;
    std::string action;
    std::string label;
  };

  void senderThread();
  void identifyMachine();
  bool stopRequested() const { return stopRequested_.load(); }
  // Sends under the hit lock; -1 without a client.
  int sendHit(const Event& event);

  const ReporterFacts facts_;

  mutable std::mutex contextLock_;
  int siteId_ = 0;
  std::string productName_;
  std::string downloadAddress_;

  std::mutex hitLock_;  // one hit at a time on the client's transfer
  ClientPtr client_;

  QueueLock queueLock_;  // the "UserLogMutex": taken with a 200 ms limit
  std::deque<Event> queue_;

  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> sending_{false};
  std::atomic<bool> identified_{false};
  std::mutex stateLock_;
  std::condition_variable stateChanged_;
  bool senderEnded_ = false;
  bool shutDown_ = false;
  std::thread sender_;
};
