#include "engine/CTaskInfoSaver.h"

#include <unistd.h>

#include "log/Log.h"

CTaskInfoSaver::CTaskInfoSaver(std::string taskInfoPath) : path_(std::move(taskInfoPath)) {}

CTaskInfoSaver::~CTaskInfoSaver() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void CTaskInfoSaver::write(const taskinfo::Document& snapshot, bool durable) {
  // Every byte counted in the snapshot was written before it was counted;
  // syncing now puts it on disk before the file that claims it.
  if (durable && setupFd_ >= 0) ::fdatasync(setupFd_);
  if (!taskinfo::writeAtomically(path_, taskinfo::format(snapshot), durable)) {
    QMLOG << " Task info not saved: " << path_;
  }
}

void CTaskInfoSaver::saveLater(taskinfo::Document snapshot) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(snapshot);
    if (!thread_.joinable()) thread_ = std::thread([this] { saverThread(); });
  }
  changed_.notify_all();
}

void CTaskInfoSaver::saveNow(const taskinfo::Document& snapshot, bool durable) {
  {
    std::unique_lock lock(mutex_);
    pending_.reset();
    changed_.wait(lock, [this] { return !writing_; });
  }
  write(snapshot, durable);
}

void CTaskInfoSaver::saverThread() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || pending_.has_value(); });
    if (!pending_) return;
    taskinfo::Document snapshot = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    lock.unlock();
    write(snapshot, false);
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}
