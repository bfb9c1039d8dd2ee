// The three segment lists the scheduler works on: every segment in plan
// order (owning), the dispatched list (handed out, including finished ones)
// and the waiting list.
//
// Threads: only the downloader loop thread (and downloadInit on the caller's
// thread while the loop is paused) uses the lists. Workers change only the
// atomic fields of the segment they were given.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/DownloadTask.h"

class CTaskManager {
 public:
  virtual ~CTaskManager() = default;

  // Takes the last waiting segment, marks it dispatched and moves it to the
  // dispatched list; nullptr when none waits.
  virtual DownloadTask* getNextTask();
  virtual int addWaitingTask(DownloadTask* task);
  virtual int addFinishedTask(DownloadTask* task);

  // Takes ownership; a finished segment goes to the dispatched list, any
  // other to the waiting list.
  int addTask(std::unique_ptr<DownloadTask> task);
  // Moves every dispatched segment that is neither finished nor in a
  // worker's hands back to the waiting list.
  int requeueTasks();
  bool hasUnfinishedTasks() const;
  bool hasWaitingTasks() const { return !waiting_.empty(); }
  // The segment getNextTask would hand out next; nullptr when none waits.
  const DownloadTask* nextWaitingTask() const { return waiting_.empty() ? nullptr : waiting_.back(); }
  int clearTasks();

  const std::vector<std::unique_ptr<DownloadTask>>& tasks() const { return tasks_; }
  std::int32_t TasksCount = 0;

 protected:
  std::vector<std::unique_ptr<DownloadTask>> tasks_;
  std::vector<DownloadTask*> dispatched_;
  std::vector<DownloadTask*> waiting_;
};
