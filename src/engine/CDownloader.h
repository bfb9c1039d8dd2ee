// Downloads one file with a fixed number of workers: its loop thread hands
// segments to idle workers, puts unfinished ones back in line, keeps the
// progress record (bytes as they arrive) and saves the task-info file (bytes
// in the file) at every tenth percent and when it stops.
//
// Threads: the caller constructs, calls downloadInit, start, stop and
// waitForLoop, and reads progress(), state(), worked(); the loop thread
// (started by the constructor, paused until start) owns the segment lists and
// the pool after start; the workers write into the setup file. After stop
// the loop waits for every request in flight, saves the task-info file (only
// when downloadInit made or loaded a plan) and ends; the destructor stops and
// joins it if the caller did not.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/CDownloadTaskManager.h"
#include "engine/CDownloadThreadManager.h"
#include "engine/DownloadInfo.h"
#include "engine/ErrorCode.h"

class IEventSink;

inline constexpr int DOWNLOADER_STOPPING = 0;
inline constexpr int DOWNLOADER_RUNNING = 1;
inline constexpr int DOWNLOADER_PAUSED = 2;

class CDownloader {
 public:
  CDownloader(std::string downloadUrl, std::string setupFilePath, std::string taskInfoPath, int workerCount);
  ~CDownloader();
  CDownloader(const CDownloader&) = delete;
  CDownloader& operator=(const CDownloader&) = delete;

  // Keeps the remote file's strong ETag in this file and sends it as
  // If-Range on a resume: a stored plan is only resumed while the server
  // names no other ETag, and never across a restart of the machine after an
  // unsynced save (see CDownloadTaskManager::setValidatorFile). Before
  // downloadInit; without it nothing is kept.
  void setValidatorFile(std::string path) { tasks_.setValidatorFile(std::move(path)); }
  // A stored plan fetched from another address is not resumed; the
  // callback hears that address. Before downloadInit.
  void setAddressCheck(std::function<void(const std::string&)> onOtherAddress) {
    tasks_.setAddressCheck(std::move(onOtherAddress));
  }

  // Opens the setup file and starts the workers (7 when the file cannot be
  // opened), then loads or plans the segments (1, 6 without a size, 8 when
  // the size does not fit the folder).
  // events receives the "GetSize" event; label empty sends none.
  errorcode downloadInit(const std::string& label, IEventSink* events);
  int start();
  int stop();
  // Blocks until the loop thread has ended (after stop, or after the loop
  // found every segment finished).
  void waitForLoop();

  DownloadInfo progress() const;
  int state() const { return state_.load(); }
  // Waits up to the time for the state to become 0; true when it is.
  bool waitForStopping(int milliseconds);
  bool worked() const { return worked_.load(); }
  // A write into the setup file failed for lack of space.
  bool diskFull() const { return workers_.diskFull(); }
  // Stable after downloadInit.
  std::int64_t contentLength() const { return tasks_.ContentLength; }
  std::int64_t segmentCount() const { return static_cast<std::int64_t>(tasks_.tasks().size()); }
  // Recomputes the progress record; the loop does it every pass (at most
  // once a tick) and once more, `last`, as it ends, so the record is final
  // once waitForLoop returns.
  void updateDownloadInfo(bool last = false);

 private:
  void downloaderThread();
  // One running pass of the loop: idle workers back, waiting segments out.
  void handOutWork(bool& oneConnectionSeen);
  // Running becomes stopping (unless a stop came first); waiters hear it.
  void beginStopping();
  void setState(int state);
  void finish();

  std::string downloadUrl_;
  std::string setupFilePath_;
  std::string taskInfoPath_;
  int workerCount_;
  std::atomic<int> state_{DOWNLOADER_PAUSED};
  std::mutex stateMutex_;
  std::condition_variable stateChanged_;
  std::thread loop_;
  std::atomic<bool> worked_{false};
  std::atomic<bool> planned_{false};  // downloadInit succeeded: the task-info file may be saved
  mutable std::mutex infoMutex_;
  DownloadInfo info_;
  CDownloadTaskManager tasks_;
  CDownloadThreadManager workers_;
};
