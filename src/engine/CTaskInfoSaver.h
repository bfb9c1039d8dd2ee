// Writes the task-info file, replacing it atomically. It only ever holds a
// snapshot taken after the bytes it claims were written into the setup
// file, so it never claims a byte the file lacks, whatever becomes of the
// process. Only a crash of the whole machine can lose written bytes (they
// wait in the page cache): a durable save first syncs the setup file and
// then the task-info file, for downloads that are resumed across restarts
// of the machine without a digest to judge them.
//
// saveLater writes on a thread of its own, so the downloader loop keeps
// handing out segments meanwhile; a newer snapshot replaces one still
// waiting. saveNow waits for any save in progress, then saves on the
// caller's thread, so the last file written is always its own.
//
// Threads: saveLater and saveNow from the downloader loop thread (saveNow
// also from the caller's thread before the loop starts); the saver thread is
// internal. The setup file descriptor must stay open until the destructor.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/TaskInfoFile.h"

class CTaskInfoSaver {
 public:
  explicit CTaskInfoSaver(std::string taskInfoPath);
  ~CTaskInfoSaver();
  CTaskInfoSaver(const CTaskInfoSaver&) = delete;
  CTaskInfoSaver& operator=(const CTaskInfoSaver&) = delete;

  void setSetupFile(int fd) { setupFd_ = fd; }
  void saveLater(taskinfo::Document snapshot);
  void saveNow(const taskinfo::Document& snapshot, bool durable = false);

 private:
  void write(const taskinfo::Document& snapshot, bool durable);
  void saverThread();

  std::string path_;
  int setupFd_ = -1;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<taskinfo::Document> pending_;
  bool writing_ = false;
  bool ending_ = false;
  std::thread thread_;
};
