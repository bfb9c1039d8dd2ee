#include "engine/CDownloadThread.h"

#include <algorithm>

CDownloadThread::CDownloadThread(std::mutex& writeMutex, CEvent* idleSignal, int setupFile,
                                 std::atomic<bool>* diskFull)
    : CThread(writeMutex, idleSignal), setupFile_(setupFile), diskFull_(diskFull) {}

// The thread must leave before the tool it uses goes away.
CDownloadThread::~CDownloadThread() {
  end();
  join();
}

int CDownloadThread::run() {
  DownloadTask* task = segment();
  if (!task) return 1;
  const std::int64_t from = task->DownloadedPos.load(std::memory_order_acquire);
  if (from == task->EndPos) {
    task->TaskStatus.store(STATUS_FINISHED);
    return 1;
  }
  if (!tool_) tool_ = std::make_unique<CLibcurlTool>();
  const CURLcode rc = tool_->httpDownloadContent(task->RemotePath, from, task->EndPos, this);
  task->RequestTimes.fetch_add(1);
  task->TaskStatus.store(STATUS_ATTEMPTED);

  const RangedAnswer& answer = tool_->lastAnswer();
  if (rc == CURLE_OK || answer.bytesWritten > 0) {
    failuresInRow_ = 0;
    return 1;
  }
  // The segment is already back in line for another worker; only this
  // worker waits.
  ++failuresInRow_;
  int pauseMs = std::min(kMaxPauseMs, kFirstPauseMs << std::min(failuresInRow_ - 1, 8));
  if (answer.retryAfterSeconds >= 0) {
    pauseMs = std::min(kMaxRetryAfterMs, std::max(pauseMs, answer.retryAfterSeconds * 1000));
  }
  pause(pauseMs);
  return 1;
}
