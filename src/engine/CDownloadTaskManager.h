// The segment plan of one download: learns the size and final address of
// the remote file, cuts it into 1 MiB segments and keeps them in the
// task-info file beside the setup file.
//
// Threads: the downloader loop thread after start; downloadInit (caller's
// thread) before it. saveTaskInfo may run while workers write: it takes its
// snapshot of the segments first and syncs the setup file before writing the
// task-info file, so the file never claims bytes the setup file lacks.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>

#include "engine/CTaskManager.h"
#include "engine/ErrorCode.h"

class IEventSink;

class CDownloadTaskManager : public CTaskManager {
 public:
  CDownloadTaskManager(std::string downloadUrl, std::string setupFilePath, std::string taskInfoPath);

  bool allTasksFinished() const;
  // Sum over the segments of DownloadedPos - StartPos + 1.
  std::int64_t downloadedBytes() const;
  std::int32_t totalRequestTimes() const;
  std::int64_t addDownloadTime(std::int32_t milliseconds);
  int resetTasks();

  // Size of the remote file from a header request (0 when unknown); follows
  // "Location:" answers at most kMaxRedirectPasses times. rc receives the
  // libcurl result of the last request.
  std::int64_t getContentLength(CURLcode& rc);
  // Plans the segments; sends the "GetSize" event when label is not empty.
  errorcode generateDownloadTask(const std::string& label, IEventSink* events);
  // The stored plan when the task-info file is trustworthy, else a new one.
  errorcode loadDownloadTask(const std::string& label, IEventSink* events);
  // True when the last loadDownloadTask used the stored plan.
  bool loadedFromFile() const { return loadedFromFile_; }

  int saveTaskInfo();
  int readTaskInfo();
  // 1 usable, 2 the remote size changed, 3 the segments do not tile the file
  // or claim bytes the setup file cannot hold.
  int checkTaskInfo();
  bool taskInfoExists() const;

  // The open setup file, synced before every save of the task-info file.
  void setSetupFile(int fd) { setupFd_ = fd; }

  std::int64_t ContentLength = 0;
  std::int64_t DownloadTime = 0;
  const std::string& downloadUrl() const { return downloadUrl_; }

  static constexpr int kContentLengthTries = 5;
  static constexpr int kMaxRedirectPasses = 10;

 private:
  void markLastSegment();

  std::string taskInfoPath_;
  std::string downloadUrl_;
  std::string setupFilePath_;
  int setupFd_ = -1;
  bool loadedFromFile_ = false;
};
