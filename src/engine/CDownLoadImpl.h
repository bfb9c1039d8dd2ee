// The install road's two engine calls: SuperDownloadFile runs a CDownloader
// over the setup file and decides when to give up; checkMD5 checks the
// finished file and writes its marker file.
//
// Threads: both run on the calling (install) thread and return when done;
// calls do not overlap. Events go to the sink (queued), progress to the
// receiver, both from the calling thread. A stop may be requested from any
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "engine/DownloadResult.h"
#include "engine/IProgressReceiver.h"

class CDownloadWatch;
class CDownloader;
class IEventSink;

class CDownLoadImpl {
 public:
  // Whether the machine is online, asked once per watch pass; tests replace
  // it, everything else keeps the platform's answer.
  using ConnectivityCheck = std::function<bool(const std::string& downloadUrl)>;

  CDownLoadImpl();
  explicit CDownLoadImpl(ConnectivityCheck connectivity);

  // Runs the download to one of the results of DownloadResult.h (no
  // progress means 30 s without a byte, or 30 s in which fewer bytes
  // arrived than the floor rate limits::kFloorBytesPerSecond brings).
  // Progress reports come with every watch pass: the bytes that have
  // arrived, and the speed and time left over the last kSpeedWindowMs. The task-info file is the setup
  // file + ".xml"; after kNoSpace and kStopped it still matches the setup
  // file, so the next run resumes. A stop request is answered within about a
  // second once the download is under way.
  DownloadResult SuperDownloadFile(const std::string& downloadUrl, const std::string& setupFilePath, IEventSink& events,
                                   IProgressReceiver* progress = nullptr, const std::stop_token& stop = {});

  // 1 the file's MD5 equals md5 or md5Extra (exact, lower-case hex), 0
  // neither, else the errno of the step that failed (ECANCELED when a stop
  // was asked between two blocks). Writes the marker file (path + ".db":
  // version + "###" + digest) whenever a digest was made.
  int checkMD5(const std::string& path, const std::string& md5, const std::string& md5Extra, const std::string& version,
               const std::stop_token& stop = {});

  static bool isCdnAddress(std::string_view url);

  // Workers of the real download (10); the command-line tool may change it.
  void setWorkerCount(int count) { workerCount_ = count; }
  // Keeps the remote file's validator in this file between runs and sends
  // it as If-Range (see CDownloader::setValidatorFile). The installer keeps
  // none: its digest and signature checks judge the finished file.
  void setValidatorFile(std::string path) { validatorPath_ = std::move(path); }
  // A task-info file made for another address than the one given is not
  // resumed; the callback hears the stored address (the command-line tool
  // tells the user). The installer never resumes partial downloads.
  void setAddressCheck(std::function<void(const std::string& storedAddress)> onOtherAddress) {
    onOtherAddress_ = std::move(onOtherAddress);
  }

  static constexpr int kWorkers = 10;
  static constexpr int kWatchPauseMs = 40;
  // Small enough to stay in the core's cache between the read and the
  // hash: 1 MiB blocks cost a third more system time than md5sum's reads.
  static constexpr std::size_t kMd5BlockSize = 32 << 10;
  // The displayed speed is the rate over this window (as curl does), shown
  // once the window spans kFirstSpeedMs.
  static constexpr std::uint64_t kSpeedWindowMs = 5000;
  static constexpr std::uint64_t kFirstSpeedMs = 1000;

 private:
  // The end of a download that ran to its end: the last report and the
  // speed events.
  static DownloadResult finished(CDownloader& downloader, const CDownloadWatch& watch, bool cdn, IEventSink& events,
                                 IProgressReceiver* progress);

  ConnectivityCheck connectivity_;
  int workerCount_ = kWorkers;
  std::string validatorPath_;
  std::function<void(const std::string&)> onOtherAddress_;
};
