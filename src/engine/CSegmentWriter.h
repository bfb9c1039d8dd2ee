// The write path of a download transfer: bytes that arrive are gathered and
// written with pwrite at their place in the setup file, one writer at a time
// under the pool's write mutex; a segment's DownloadedPos (what the task-info
// file claims) moves only once its bytes are in the file, its ReceivedPos
// (what progress shows) as soon as they arrive.
//
// Two shapes: one segment's range (beginRange), or a whole body read in
// order for every segment of the plan (beginInOrder), each byte written only
// where a segment still lacks it.
//
// Threads: a writer belongs to the transfer tool of one worker and runs on
// that worker's thread; the loop thread reads the segments' atomics.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/DownloadTask.h"

class CSegmentWriter {
 public:
  // At most this much is gathered before a write: half a segment, so a
  // fast transfer costs two writes (two turns of the write mutex) per
  // segment; a whole segment saves no measurable time and costs ten workers
  // 5 MiB more memory.
  static constexpr std::size_t kWriteBuffer = kSegmentSize / 2;
  // Gathered bytes never wait longer than this for their write, so on a
  // slow or stalled stream the task-info file stays close to what arrived.
  static constexpr std::uint64_t kGatherAgeMs = 500;

  CSegmentWriter(int setupFile, std::mutex& writeMutex);

  void beginRange(DownloadTask* task, std::int64_t start);
  void beginInOrder(const std::vector<DownloadTask*>& plan, std::int64_t contentLength);

  // The next block of a ranged answer. Returns how many bytes belong to the
  // segment (fewer than given once its last byte is reached; the rest is
  // never written); 0 with failed() after a failed write.
  std::size_t takeRange(const char* data, std::size_t bytes);
  // The next block of an in-order body; false when it runs past the planned
  // size (what fits is taken) or a write failed.
  bool takeInOrder(const char* data, std::size_t bytes);

  // Writes the gathered bytes once the first of them has waited
  // kGatherAgeMs; false after a failed write.
  bool flushIfDue(std::uint64_t now);
  // Tick at which flushIfDue will write; 0 when nothing is gathered.
  std::uint64_t flushDue() const;
  // Writes the gathered bytes now; false after a failed write.
  bool flush();
  // Writes what is left at the end of a transfer; progress for bytes that
  // never reached the file goes back to what did. False after a failed write.
  bool finish();

  bool failed() const { return writeErrno_ != 0; }
  int writeErrno() const { return writeErrno_; }
  std::int64_t bytesWritten() const { return bytesWritten_; }
  // Bytes accepted from the answer so far (gathered or written).
  std::int64_t bytesTaken() const { return bytesTaken_; }

 private:
  bool gather(const char* data, std::size_t bytes, std::int64_t pos);
  // Moves ReceivedPos (or, after a write, DownloadedPos) of every segment
  // the bytes below `end` reach.
  void publish(std::int64_t from, std::int64_t end, bool written);

  int fd_;
  std::mutex& writeMutex_;
  DownloadTask* task_ = nullptr;
  const std::vector<DownloadTask*>* plan_ = nullptr;
  std::int64_t contentLength_ = 0;
  // In-order: below this position each segment already has its bytes.
  std::vector<std::int64_t> haveBelow_;
  std::vector<char> gathered_;
  std::int64_t gatheredPos_ = 0;  // file position of gathered_[0]
  std::uint64_t gatheredTick_ = 0;
  std::int64_t streamPos_ = 0;  // file position of the next byte the answer brings
  std::int64_t bytesWritten_ = 0;
  std::int64_t bytesTaken_ = 0;
  int writeErrno_ = 0;
};
