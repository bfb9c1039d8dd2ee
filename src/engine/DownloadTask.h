// One 1 MiB segment of the setup file.
//
// Threads: the downloader loop owns the record and reads every field; the
// worker it is handed to writes DownloadedPos, ReceivedPos, RequestTimes,
// TaskStatus and the back-off fields while it works on it. Those are atomics
// so the loop's unlocked reads are well defined; the other fields never
// change after planning.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

inline constexpr std::int32_t STATUS_NEW = 0;
inline constexpr std::int32_t STATUS_FINISHED = 1;
inline constexpr std::int32_t STATUS_ATTEMPTED = 2;
inline constexpr std::int32_t STATUS_DISPATCHED = 3;

inline constexpr std::int64_t kSegmentSize = 1048576;

struct DownloadTask {
  std::atomic<std::int32_t> TaskStatus{STATUS_NEW};
  std::int32_t TaskId = 0;
  std::string RemotePath;
  std::string LocalPath;
  std::int64_t StartPos = 0;
  // Last byte of the segment; for the last segment of the file, the file size.
  std::int64_t EndPos = 0;
  // Next byte to fetch; EndPos once the segment is complete.
  std::atomic<std::int64_t> DownloadedPos{0};
  std::atomic<std::int32_t> RequestTimes{0};
  // Not stored: how far the bytes that have arrived reach, counted as
  // DownloadedPos is (never behind it). Progress moves with it; the
  // task-info file claims only DownloadedPos, which moves once the bytes are
  // in the file.
  std::atomic<std::int64_t> ReceivedPos{0};
  // Not stored: requests in a row that ended before the segment was whole,
  // and the tick count before which its next request may not start; the
  // wait grows with each such request (CDownloadThread).
  std::atomic<std::int32_t> ShortAnswers{0};
  std::atomic<std::uint64_t> NextRequestTick{0};
  // Not stored in the task-info file: set by the manager for the segment
  // whose EndPos is the file size, where reaching EndPos means complete.
  // Every other segment still lacks the byte at EndPos when the stream
  // stops exactly there.
  bool LastSegment = false;
  // Not stored either: the planned size of the whole file, set with
  // LastSegment. No write may reach this offset, and a ranged answer about
  // a file of another size is not this file.
  std::int64_t FileSize = 0;
};
