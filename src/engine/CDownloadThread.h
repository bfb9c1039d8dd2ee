// A download worker: each wake-up makes one ranged request for the rest of
// its segment, straight into the setup file at the segment's position.
//
// Threads: as CThread. run() and the transfer tool belong to the worker's
// thread; the loop thread reads the segment's atomic fields meanwhile and
// calls interrupt(), which also wakes the transfer in progress.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/CLibcurlTool.h"
#include "engine/CThread.h"
#include "engine/DownloadShared.h"
#include "engine/TransferLimits.h"

class CDownloadThread : public CThread {
 public:
  CDownloadThread(std::mutex& writeMutex, CEvent* idleSignal, int setupFile, DownloadShared& shared);
  ~CDownloadThread() override;

  // Marks a segment that reached its end finished (no request); otherwise
  // requests DownloadedPos..EndPos (or, once the server is known to ignore
  // Range, the whole body in order), counts the request and marks the
  // segment attempted. An answer naming another ETag than the download's
  // raises remoteChanged.
  //
  // Back-off: a request that ends before its segment is whole (a failure, a
  // refused answer, a short answer, a time-out) makes the worker's next
  // request, and the segment's, start later: limits::backoffMs of the
  // number of such requests in a row, counted from the start of the last
  // one (Retry-After honoured up to limits::kMaxRetryAfterMs). Bytes that
  // arrived do not reset it; only a whole segment does.
  int run() override;
  void interrupt() override;

  int setupFile() const { return setupFile_; }
  DownloadShared& shared() { return shared_; }
  // Called from the transfer's write path on this worker's thread.
  void reportDiskFull() { shared_.diskFull.store(true); }

  static constexpr int kMaxRetryAfterMs = limits::kMaxRetryAfterMs;

 private:
  // Pauses until the tick (cut short by interrupt()); false when the
  // downloader is stopping.
  bool waitUntil(std::uint64_t tick);
  void noteAnswer(const RangedAnswer& answer);

  int setupFile_;
  DownloadShared& shared_;
  // Made on the worker's own thread at its first request, so ten workers
  // do not set up their handles one after another on the caller's thread.
  std::unique_ptr<CLibcurlTool> tool_;
  // The same tool for interrupt() on the loop thread; it lives until the
  // worker's thread has been joined.
  std::atomic<CLibcurlTool*> toolForWake_{nullptr};
  int shortAnswers_ = 0;
};
