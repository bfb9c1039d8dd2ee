#include "engine/CDownloadThread.h"

#include <algorithm>

#include "log/Log.h"

CDownloadThread::CDownloadThread(std::mutex& writeMutex, CEvent* idleSignal, int setupFile, DownloadShared& shared)
    : CThread(writeMutex, idleSignal), setupFile_(setupFile), shared_(shared) {}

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
  // The loop is about to stop: nothing of a changed file is fetched.
  if (shared_.remoteChanged.load()) return 1;
  if (!tool_) tool_ = std::make_unique<CLibcurlTool>();
  const bool inOrder = shared_.rangesIgnored.load();
  // A server that ignores Range is read over one connection: a worker handed
  // a segment before that was known, or while another reads the body, leaves
  // the segment to the reader (it goes back in line untouched).
  if (inOrder && shared_.inOrderReader.exchange(true)) {
    task->TaskStatus.store(STATUS_ATTEMPTED);
    return 1;
  }
  const CURLcode rc = inOrder ? tool_->httpDownloadInOrder(task->RemotePath, this)
                              : tool_->httpDownloadContent(task->RemotePath, from, task->EndPos, this);
  if (inOrder) shared_.inOrderReader.store(false);
  task->RequestTimes.fetch_add(1);
  task->TaskStatus.store(STATUS_ATTEMPTED);

  const RangedAnswer& answer = tool_->lastAnswer();
  if (answer.wholeBody) noteWholeBody(answer);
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

void CDownloadThread::noteWholeBody(const RangedAnswer& answer) {
  if (!shared_.validator.empty() && answer.validator != shared_.validator) {
    if (!shared_.remoteChanged.exchange(true)) {
      QMLOG << " Remote file changed: validator " << answer.validator << " instead of " << shared_.validator;
    }
    return;
  }
  // Another size is another file, or a broken answer: no fallback for it.
  if (answer.contentLength >= 0 && answer.contentLength != shared_.contentLength) return;
  if (!shared_.rangesIgnored.exchange(true)) {
    QMLOG << " Server ignores Range (200 with the whole body): one connection takes it in order from byte 0";
  }
}
