#include "engine/CSegmentWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/Tick.h"

namespace {

// DownloadedPos for a segment whose bytes are on disk up to (not including)
// cursor. It may lag one byte behind, never run ahead: the byte at EndPos
// belongs to every segment but the last, and saying EndPos before it has
// arrived would mark the segment complete without it.
std::int64_t publishedPos(const DownloadTask& task, std::int64_t cursor) {
  if (cursor > task.EndPos) return task.EndPos;
  if (cursor == task.EndPos && !task.LastSegment) return task.EndPos - 1;
  return cursor;
}

void raiseTo(std::atomic<std::int64_t>& field, std::int64_t value) {
  if (value > field.load(std::memory_order_relaxed)) field.store(value, std::memory_order_release);
}

}  // namespace

CSegmentWriter::CSegmentWriter(int setupFile, std::mutex& writeMutex) : fd_(setupFile), writeMutex_(writeMutex) {}

void CSegmentWriter::beginRange(DownloadTask* task, std::int64_t start) {
  task_ = task;
  plan_ = nullptr;
  streamPos_ = start;
  gathered_.clear();
  gathered_.reserve(kWriteBuffer);
  bytesWritten_ = 0;
  bytesTaken_ = 0;
  writeErrno_ = 0;
  task->ReceivedPos.store(task->DownloadedPos.load(std::memory_order_acquire), std::memory_order_release);
}

void CSegmentWriter::beginInOrder(const std::vector<DownloadTask*>& plan, std::int64_t contentLength) {
  task_ = nullptr;
  plan_ = &plan;
  contentLength_ = contentLength;
  streamPos_ = 0;
  gathered_.clear();
  gathered_.reserve(kWriteBuffer);
  bytesWritten_ = 0;
  bytesTaken_ = 0;
  writeErrno_ = 0;
  haveBelow_.clear();
  for (DownloadTask* task : plan) {
    const std::int64_t pos = task->DownloadedPos.load(std::memory_order_acquire);
    task->ReceivedPos.store(pos, std::memory_order_release);
    haveBelow_.push_back(pos == task->EndPos ? task->EndPos + 1 : pos);
  }
}

std::size_t CSegmentWriter::takeRange(const char* data, std::size_t bytes) {
  // The last byte this segment may write: its EndPos, except for the last
  // segment, whose EndPos is the size itself (one past the file's last byte).
  const std::int64_t lastByte = task_->FileSize > 0 ? std::min(task_->EndPos, task_->FileSize - 1) : task_->EndPos;
  const std::int64_t pos = streamPos_;
  std::size_t wanted = bytes;
  if (pos + static_cast<std::int64_t>(bytes) > lastByte) {
    wanted = pos > lastByte ? 0 : static_cast<std::size_t>(lastByte - pos + 1);
  }
  streamPos_ += static_cast<std::int64_t>(wanted);
  if (!gather(data, wanted, pos)) return 0;
  return wanted;
}

bool CSegmentWriter::takeInOrder(const char* data, std::size_t bytes) {
  const std::vector<DownloadTask*>& plan = *plan_;
  if (plan.empty()) return false;
  const auto last = static_cast<std::int64_t>(plan.size()) - 1;
  std::size_t done = 0;
  while (done < bytes) {
    const std::int64_t pos = streamPos_;
    if (pos >= contentLength_) return false;
    const std::int64_t index = std::min(pos / kSegmentSize, last);
    const DownloadTask& task = *plan[static_cast<std::size_t>(index)];
    const std::int64_t segmentLast = std::min(task.EndPos, contentLength_ - 1);
    const auto piece = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(bytes - done), segmentLast - pos + 1));
    // Only the bytes the segment still lacks are written.
    const std::int64_t from = std::max(pos, haveBelow_[static_cast<std::size_t>(index)]);
    const std::int64_t pieceEnd = pos + static_cast<std::int64_t>(piece);
    if (from < pieceEnd && !gather(data + done + (from - pos), static_cast<std::size_t>(pieceEnd - from), from)) {
      return false;
    }
    streamPos_ = pieceEnd;
    done += piece;
  }
  return true;
}

bool CSegmentWriter::gather(const char* data, std::size_t bytes, std::int64_t pos) {
  if (bytes == 0) return true;
  if (!gathered_.empty() && gatheredPos_ + static_cast<std::int64_t>(gathered_.size()) != pos && !flush()) {
    return false;
  }
  if (gathered_.empty()) {
    gatheredPos_ = pos;
    gatheredTick_ = platform::tickCount64();
  }
  gathered_.insert(gathered_.end(), data, data + bytes);
  bytesTaken_ += static_cast<std::int64_t>(bytes);
  publish(pos, pos + static_cast<std::int64_t>(bytes), false);
  return gathered_.size() < kWriteBuffer || flush();
}

bool CSegmentWriter::flushIfDue(std::uint64_t now) {
  if (gathered_.empty() || now < gatheredTick_ + kGatherAgeMs) return !failed();
  return flush();
}

std::uint64_t CSegmentWriter::flushDue() const {
  return gathered_.empty() ? 0 : gatheredTick_ + kGatherAgeMs;
}

bool CSegmentWriter::flush() {
  if (gathered_.empty()) return !failed();
  std::size_t written = 0;
  {
    // One writer in the kernel at a time: ten threads writing one file at
    // once spend most of their time spinning on its lock, and the claim
    // below must follow its own write.
    std::lock_guard lock(writeMutex_);
    while (written < gathered_.size()) {
      const ssize_t n = ::pwrite(fd_, gathered_.data() + written, gathered_.size() - written,
                                 static_cast<off_t>(gatheredPos_ + static_cast<std::int64_t>(written)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        writeErrno_ = n < 0 ? errno : ENOSPC;
        break;
      }
      written += static_cast<std::size_t>(n);
    }
    bytesWritten_ += static_cast<std::int64_t>(written);
    if (written > 0) publish(gatheredPos_, gatheredPos_ + static_cast<std::int64_t>(written), true);
  }
  const bool complete = written == gathered_.size();
  gathered_.clear();
  return complete;
}

void CSegmentWriter::publish(std::int64_t from, std::int64_t end, bool written) {
  if (task_) {
    const std::int64_t pos = publishedPos(*task_, end);
    if (written) task_->DownloadedPos.store(pos, std::memory_order_release);
    raiseTo(task_->ReceivedPos, pos);
    return;
  }
  const std::vector<DownloadTask*>& plan = *plan_;
  const auto last = static_cast<std::int64_t>(plan.size()) - 1;
  for (std::int64_t i = std::min(from / kSegmentSize, last); i <= last; ++i) {
    DownloadTask* task = plan[static_cast<std::size_t>(i)];
    if (task->StartPos >= end) break;
    const std::int64_t pos = publishedPos(*task, std::min(end, task->EndPos + 1));
    if (written) raiseTo(task->DownloadedPos, pos);
    raiseTo(task->ReceivedPos, pos);
  }
}

bool CSegmentWriter::finish() {
  const bool ok = flush();
  // What arrived but never reached the file is to be fetched again.
  auto settle = [](DownloadTask* task) {
    task->ReceivedPos.store(task->DownloadedPos.load(std::memory_order_acquire), std::memory_order_release);
  };
  if (task_) {
    settle(task_);
  } else if (plan_) {
    for (DownloadTask* task : *plan_) settle(task);
  }
  return ok;
}
