// A download worker: each wake-up makes one ranged request for the rest of
// its segment, straight into the setup file at the segment's position.
//
// Threads: as CThread. run() and the transfer tool belong to the worker's
// thread; the loop thread reads the segment's atomic fields meanwhile.
#pragma once

#include <atomic>
#include <memory>

#include "engine/CLibcurlTool.h"
#include "engine/CThread.h"
#include "engine/DownloadShared.h"

class CDownloadThread : public CThread {
 public:
  CDownloadThread(std::mutex& writeMutex, CEvent* idleSignal, int setupFile, DownloadShared& shared);
  ~CDownloadThread() override;

  // Marks a segment that reached its end finished (no request); otherwise
  // requests DownloadedPos..EndPos (or, once the server is known to ignore
  // Range, the whole body in order), counts the request and marks the
  // segment attempted. A 200 answer to a range past byte 0 raises
  // rangesIgnored when it is the planned file, remoteChanged when its
  // validator is not the download's. A request that failed at once is
  // followed by a pause that grows with each such failure in a row
  // (Retry-After honoured up to kMaxRetryAfterMs), so a struggling server
  // is not hammered.
  int run() override;

  int setupFile() const { return setupFile_; }
  const DownloadShared& shared() const { return shared_; }
  // Called from the transfer's write callback on this worker's thread.
  void reportDiskFull() { shared_.diskFull.store(true); }

  static constexpr int kFirstPauseMs = 50;
  static constexpr int kMaxPauseMs = 2000;
  static constexpr int kMaxRetryAfterMs = 5000;

 private:
  void noteWholeBody(const RangedAnswer& answer);

  int setupFile_;
  DownloadShared& shared_;
  // Made on the worker's own thread at its first request, so ten workers
  // do not set up their handles one after another on the caller's thread.
  std::unique_ptr<CLibcurlTool> tool_;
  int failuresInRow_ = 0;
};
