// A pool worker: sleeps on its wake event until it is given a segment, runs
// one piece of work, and goes idle again.
//
// Threads: assignTask, end and the state reads come from the downloader
// loop thread (end also from the pool's destructor); run() and the state
// change back to idle happen on the worker's own thread. The segment is
// handed over before the state becomes 1 and the event is set, so the worker
// always sees it.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/CEvent.h"
#include "engine/DownloadTask.h"

inline constexpr int THREAD_END = 0;
inline constexpr int THREAD_WORK = 1;
inline constexpr int THREAD_IDLE = 2;

class CThread {
 public:
  // writeMutex is the pool's, shared by all workers; idleSignal (may be
  // null) is set whenever the worker goes idle, so the loop need not poll.
  CThread(std::mutex& writeMutex, CEvent* idleSignal);
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  void start();
  // The work of one wake-up; the base version does nothing.
  virtual int run() { return 1; }

  void assignTask(DownloadTask* task);
  // State 0 and a wake-up; a busy worker ends after its current work.
  void end();
  // Waits for the worker's thread to leave; call after end().
  void join();
  // Cuts short a pause the worker is taking inside run(); a derived worker
  // also cuts short the wait of its transfer. Called on the loop thread.
  virtual void interrupt() { wake_.set(); }

  int state() const { return state_.load(); }
  DownloadTask* segment() const { return segment_.load(std::memory_order_acquire); }
  std::mutex& writeMutex() { return writeMutex_; }

 protected:
  // A pause inside run() that end() or interrupt() cuts short.
  void pause(int milliseconds) { wake_.waitFor(milliseconds); }

 private:
  void procedure();

  std::thread thread_;
  std::atomic<int> state_{THREAD_IDLE};
  std::atomic<DownloadTask*> segment_{nullptr};
  std::mutex& writeMutex_;
  CEvent wake_;
  CEvent* idleSignal_;
};
