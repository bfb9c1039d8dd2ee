/*
 * Moves raw pointers between waiting_ and dispatched_ while tasks_ owns the segments. addTask
 * places a new one by its status, getNextTask hands one out, and requeueTasks returns those that
 * stopped short.
 */
#include "engine/CTaskManager.h"

DownloadTask* CTaskManager::getNextTask() {
  if (waiting_.empty()) return nullptr;
  // Last in, first out: segments added as A, B, C leave as C, B, A.
  DownloadTask* task = waiting_.back();
  waiting_.pop_back();
  // Without this mark, requeueTasks could put the segment back in waiting_ while a worker still
  // holds it.
  task->TaskStatus.store(STATUS_DISPATCHED);
  dispatched_.push_back(task);
  return task;
}

int CTaskManager::addWaitingTask(DownloadTask* task) {
  if (!task) return 0;
  waiting_.push_back(task);
  return 1;
}

int CTaskManager::addFinishedTask(DownloadTask* task) {
  if (!task) return 0;
  dispatched_.push_back(task);
  return 1;
}

int CTaskManager::addTask(std::unique_ptr<DownloadTask> task) {
  if (!task) return 0;
  DownloadTask* raw = task.get();
  tasks_.push_back(std::move(task));
  if (raw->TaskStatus.load() == STATUS_FINISHED) return addFinishedTask(raw);
  return addWaitingTask(raw);
}

int CTaskManager::requeueTasks() {
  std::vector<DownloadTask*> keep;
  keep.reserve(dispatched_.size());
  for (DownloadTask* task : dispatched_) {
    const std::int32_t status = task->TaskStatus.load();
    if (status != STATUS_FINISHED && status != STATUS_DISPATCHED) {
      waiting_.push_back(task);
    } else {
      keep.push_back(task);
    }
  }
  dispatched_.swap(keep);
  return 1;
}

bool CTaskManager::hasUnfinishedTasks() const {
  if (!waiting_.empty()) return true;
  for (const DownloadTask* task : dispatched_) {
    if (task->TaskStatus.load() != STATUS_FINISHED) return true;
  }
  return false;
}

int CTaskManager::clearTasks() {
  // The borrowed pointers go before their owner, so neither list is left pointing at freed
  // segments.
  waiting_.clear();
  dispatched_.clear();
  tasks_.clear();
  return 1;
}
