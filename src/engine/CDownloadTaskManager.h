// The segment plan of one download: learns the size and final address of
// the remote file, cuts it into 1 MiB segments and keeps them in the
// task-info file beside the setup file.
//
// Threads: the downloader loop thread after start; downloadInit (caller's
// thread) before it. Saves may run while workers write: the snapshot of the
// segments is taken first and the setup file synced before the task-info
// file is written (CTaskInfoSaver), so the file never claims bytes the setup
// file lacks.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>

#include "engine/CTaskInfoSaver.h"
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
  // 1; 6 without a size; 8 when the size does not fit the setup file's
  // folder (nothing is planned: a server's absurd size costs no memory).
  errorcode generateDownloadTask(const std::string& label, IEventSink* events);
  // The stored plan when the task-info file is trustworthy, else a new one
  // (with generateDownloadTask's results).
  errorcode loadDownloadTask(const std::string& label, IEventSink* events);
  // True when the last loadDownloadTask used the stored plan.
  bool loadedFromFile() const { return loadedFromFile_; }

  // Saves now, after any background save in progress.
  int saveTaskInfo();
  // Takes the snapshot now and writes it on the saver's thread.
  int saveTaskInfoLater();
  int readTaskInfo();
  // 1 usable, 2 the remote size changed, 3 the segments do not tile the file
  // or claim bytes the setup file cannot hold.
  int checkTaskInfo();
  bool taskInfoExists() const;

  // The open setup file, synced before every save of the task-info file.
  void setSetupFile(int fd) { saver_.setSetupFile(fd); }

  // Where the remote file's validator is kept between runs; empty (the
  // installer, whose digests check the result) keeps none. With a file, a
  // stored plan is resumed only while the validator stored there is the
  // one the server names now, and the new one is written once planned.
  void setValidatorFile(std::string path) { validatorPath_ = std::move(path); }
  bool validatorFileInUse() const { return !validatorPath_.empty(); }
  // The validator of the last header request (strong ETag, else
  // Last-Modified); empty when the server gave neither.
  const std::string& remoteValidator() const { return remoteValidator_; }

  std::int64_t ContentLength = 0;
  std::int64_t DownloadTime = 0;

  static constexpr int kContentLengthTries = 5;
  static constexpr int kMaxRedirectPasses = 10;

 private:
  void markLastSegment();
  bool fitsDownloadFolder(std::int64_t size) const;
  void keepValidator();
  taskinfo::Document snapshot() const;

  std::string taskInfoPath_;
  std::string downloadUrl_;
  std::string setupFilePath_;
  std::string validatorPath_;
  std::string remoteValidator_;
  CTaskInfoSaver saver_;
  bool loadedFromFile_ = false;
};
