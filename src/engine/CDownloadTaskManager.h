// The segment plan of one download: learns the size and final address of
// the remote file, cuts it into 1 MiB segments and keeps them in the
// task-info file beside the setup file.
//
// Threads: the downloader loop thread after start; downloadInit (caller's
// thread) before it. Saves may run while workers write: the snapshot of the
// segments is taken first, and a segment's DownloadedPos only moves after
// its bytes were written (CTaskInfoSaver), so the file never claims bytes the
// setup file lacks.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <functional>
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
  // The same for the bytes that have arrived (ReceivedPos), written or
  // not yet: what progress shows.
  std::int64_t receivedBytes() const;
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
  // As saveTaskInfo; with a validator file also syncs the setup file first
  // and the task-info file itself, and notes in the validator file that
  // what it claims is on disk (see setValidatorFile). For the last save of
  // a run that stops unfinished.
  int saveTaskInfoDurably();
  // Takes the snapshot now and writes it on the saver's thread.
  int saveTaskInfoLater();
  int readTaskInfo();
  // 1 usable, 2 the remote size changed, 3 the segments do not tile the file
  // or claim bytes the setup file cannot hold.
  int checkTaskInfo();
  bool taskInfoExists() const;

  // The open setup file, synced before every save of the task-info file.
  void setSetupFile(int fd) { saver_.setSetupFile(fd); }

  // Where the remote file's validator is kept between runs, for downloads
  // resumed without a digest to judge the result; empty (the installer,
  // whose digests check the result and which never resumes a partial
  // download across runs) keeps none. The file holds two lines: the strong
  // ETag of the first run (empty when the server gave none), and the boot
  // of the machine in which the task-info file was last saved without a
  // sync (empty once a durable save put everything it claims on disk).
  // With it, a stored plan is resumed only while the server names no other
  // ETag, and never across a restart of the machine that followed an
  // unsynced save.
  void setValidatorFile(std::string path) { validatorPath_ = std::move(path); }
  bool validatorFileInUse() const { return !validatorPath_.empty(); }
  // With the check on, a stored plan whose segments were fetched from
  // another address than the one given (or where it now leads) is not
  // resumed; the callback hears the stored address.
  void setAddressCheck(std::function<void(const std::string& storedAddress)> onOtherAddress) {
    onOtherAddress_ = std::move(onOtherAddress);
  }
  // If-Range for the ranged requests: the strong ETag kept from the first
  // run, on a resume only, while the server still names it; else empty.
  const std::string& ifRangeValidator() const { return ifRange_; }
  // The ETag answers must not contradict (validator file in use); empty
  // when not compared.
  const std::string& downloadEtag() const { return etag_; }

  std::int64_t ContentLength = 0;
  std::int64_t DownloadTime = 0;

  static constexpr int kContentLengthTries = 5;
  static constexpr int kMaxRedirectPasses = 10;

 private:
  void markLastSegment();
  // The size an answer's header text states, and its ETag kept.
  std::int64_t sizeOfAnswer(const std::string& text);
  bool fitsDownloadFolder(std::int64_t size) const;
  // False (and the callback told) when the address check is on and a
  // stored segment comes from another address.
  bool madeForThisAddress();
  // 1, or why the stored plan may not be resumed (validator file rules):
  // 2 another file, 3 its claims may not be on disk.
  int checkResumeRules();
  void keepValidator(const std::string& bootLine);
  taskinfo::Document snapshot() const;

  std::string taskInfoPath_;
  std::string downloadUrl_;
  std::string setupFilePath_;
  std::string givenUrl_;
  std::string validatorPath_;
  std::string remoteEtag_;  // ETag of the last header request as sent (strong or weak)
  std::string keptEtag_;    // strong ETag from the validator file
  std::string ifRange_;
  std::string etag_;
  std::function<void(const std::string&)> onOtherAddress_;
  CTaskInfoSaver saver_;
  bool loadedFromFile_ = false;
};
