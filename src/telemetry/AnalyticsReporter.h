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
//   - An immediate SendEvent goes out at once on a thread of its own, ahead
//     of anything queued and beside a hit under way (the client library
//     gives each concurrent hit its own transfer). Its caller waits for the
//     answer at most kImmediateWait (1 s); a hit not answered by then goes
//     on alone, within the hit's own limit, and the caller gets -1. While
//     such a hit is still unanswered the collector is not answering, and
//     later immediate sends do not wait at all.
//   - The sender thread (started by the constructor) first identifies the
//     machine (EnsureUser), then sends queued events one by one, polling an
//     empty queue every 500 ms.
//   - Shutdown (at process exit, or by the owner; idempotent): stops the
//     queue (what is still queued, and what is queued later, is dropped),
//     then waits at most kShutdownWait (500 ms) for the sender and
//     the hits under way to end, and releases the client once they have. A
//     sender inside an identification (discovery, user and location
//     requests of up to 12 s each) or a hit (up to 20 s) is not waited for:
//     Shutdown returns false and the client stays with them. They use the
//     process's settings, registry and log, so a program told false must
//     not run its static destructors: it flushes its log and leaves with
//     std::_Exit.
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
#include <utility>
#include <vector>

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
  static constexpr std::chrono::milliseconds kImmediateWait{1000};
  static constexpr std::chrono::milliseconds kShutdownWait{500};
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
  // Immediate: the hit's result (0 sent; -1 no client, failed or not
  // answered within the wait; -2, -3). Queued: 0, also when the event was
  // dropped.
  int SendEvent(std::string_view category, std::string_view action, std::string_view label,
                bool immediate = false) override;
  std::string BuildCustomDimensions() const;
  // True when the sender and every hit have ended and the client is
  // released; false when they were still busy after the wait (see the
  // thread notes above).
  bool Shutdown();

  // Tools and tests: waits (at most limit) until the machine is identified,
  // the queue is empty and no hit is under way; true when it got there.
  bool waitUntilIdle(std::chrono::milliseconds limit);
  // Tests: the queue lock, to hold it from outside.
  QueueLock& queueLockForTest() { return queueLock_; }

 private:
  struct Event {
    std::string category;
    std::string action;
    std::string label;
  };
  // One immediate hit and what its caller waits on.
  struct ImmediateHit {
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    bool abandoned = false;  // the caller stopped waiting
    int result = -1;
    std::atomic<bool> threadEnding{false};  // its thread is about to end
  };

  void senderThread();
  void identifyMachine();
  bool stopRequested() const { return stopRequested_.load(); }
  // The client for one use, or null once it is released; every use is
  // ended with doneWithClient.
  IWebLog* useClient();
  void doneWithClient();
  // One hit on the calling thread; -1 without a client.
  int sendHit(const Event& event);
  int sendImmediate(Event event);

  const ReporterFacts facts_;

  mutable std::mutex contextLock_;
  int siteId_ = 0;
  std::string productName_;
  std::string downloadAddress_;

  std::mutex clientLock_;
  std::condition_variable clientIdle_;
  int clientUses_ = 0;  // identifications and hits under way
  int hitsUnderWay_ = 0;
  ClientPtr client_;

  std::mutex immediateLock_;
  int unansweredLate_ = 0;  // immediate hits whose caller stopped waiting
  // The threads of immediate hits, joined once they are done.
  std::vector<std::pair<std::thread, std::shared_ptr<ImmediateHit>>> immediateThreads_;

  QueueLock queueLock_;  // the "UserLogMutex": taken with a 200 ms limit
  std::deque<Event> queue_;
  // An event the sender has taken from the queue and not yet sent: set and
  // read under the queue's lock, so the queue is never seen empty and idle
  // between the two.
  bool eventTaken_ = false;

  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> identified_{false};
  std::mutex stateLock_;
  std::condition_variable stateChanged_;
  bool senderEnded_ = false;
  std::thread sender_;
};
