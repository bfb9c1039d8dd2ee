/*
 * One list owns the workers; the idle and busy lists hold plain pointers into it. Dispatching
 * moves a worker from idle to busy, and it stays there, even after its work is done, until
 * reclaimIdleThreads reads its state.
 */
#include "engine/CThreadManager.h"

CThreadManager::CThreadManager() = default;

CThreadManager::~CThreadManager() {
  shutdownThreads();
}

std::mutex& CThreadManager::sharedWriteMutex() {
  static std::mutex mutex_for_downloadthread;
  return mutex_for_downloadthread;
}

int CThreadManager::createThreads(int n) {
  for (int i = 0; i < n; ++i) adopt(std::make_unique<CThread>(sharedWriteMutex(), &idleSignal_));
  return n;
}

void CThreadManager::adopt(std::unique_ptr<CThread> thread) {
  thread->start();
  idle_.push_back(thread.get());
  threads_.push_back(std::move(thread));
}

bool CThreadManager::dispatchTask(DownloadTask* task) {
  if (idle_.empty()) return false;
  CThread* worker = idle_.back();
  idle_.pop_back();
  worker->assignTask(task);
  busy_.push_back(worker);
  return true;
}

void CThreadManager::reclaimIdleThreads() {
  std::vector<CThread*> still;
  still.reserve(busy_.size());
  for (CThread* worker : busy_) {
    if (worker->state() == THREAD_IDLE) {
      idle_.push_back(worker);
    } else {
      still.push_back(worker);
    }
  }
  busy_.swap(still);
}

void CThreadManager::stopIdleThreads() {
  for (CThread* worker : idle_) worker->end();
}

void CThreadManager::interruptBusyThreads() {
  for (CThread* worker : busy_) worker->interrupt();
}

void CThreadManager::shutdownThreads() {
  // Every worker is told to end before the first join, so they finish side by side; ending and
  // joining one at a time would add up their remaining work.
  for (auto& worker : threads_) worker->end();
  for (auto& worker : threads_) worker->join();
  threads_.clear();
  idle_.clear();
  busy_.clear();
}
