// The worker pool: idle and busy workers and the write mutex they share.
//
// Threads: every operation runs on the downloader loop thread (createThreads
// on the caller's thread before the loop starts); workers only set the idle
// signal. The destructor ends and joins every worker.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "engine/CEvent.h"
#include "engine/CThread.h"

class CThreadManager {
 public:
  CThreadManager();
  virtual ~CThreadManager();
  CThreadManager(const CThreadManager&) = delete;
  CThreadManager& operator=(const CThreadManager&) = delete;

  // Creates and starts n workers on the idle list; returns how many.
  virtual int createThreads(int n);

  // Gives the segment to the last idle worker; false when none is idle.
  bool dispatchTask(DownloadTask* task);
  // Busy workers that went idle move to the idle list.
  void reclaimIdleThreads();
  // Idle workers are told to end.
  void stopIdleThreads();
  // Cuts short the pauses busy workers take between failed requests.
  void interruptBusyThreads();
  bool hasBusyThreads() const { return !busy_.empty(); }
  bool hasIdleThreads() const { return !idle_.empty(); }

  // Set whenever a worker goes idle; the loop waits on it between passes.
  CEvent& idleSignal() { return idleSignal_; }

 protected:
  // Ends and joins every worker; derived destructors call it before they
  // release what the workers use.
  void shutdownThreads();
  void adopt(std::unique_ptr<CThread> thread);
  // The process-wide "mutex_for_downloadthread": downloaders in one process
  // share it, which only serialises their bookkeeping.
  static std::mutex& sharedWriteMutex();

  CEvent idleSignal_;

 private:
  std::vector<std::unique_ptr<CThread>> threads_;
  std::vector<CThread*> idle_;
  std::vector<CThread*> busy_;
};
