#include "engine/CDownloadThread.h"

#include <algorithm>

#include "engine/HeaderText.h"
#include "log/Log.h"
#include "platform/Text.h"
#include "platform/Tick.h"

CDownloadThread::CDownloadThread(std::mutex& writeMutex, CEvent* idleSignal, int setupFile, DownloadShared& shared)
    : CThread(writeMutex, idleSignal), setupFile_(setupFile), shared_(shared) {}

// The thread must leave before the tool it uses goes away.
CDownloadThread::~CDownloadThread() {
  end();
  join();
}

void CDownloadThread::interrupt() {
  CThread::interrupt();
  if (CLibcurlTool* tool = toolForWake_.load()) tool->wake();
}

bool CDownloadThread::waitUntil(std::uint64_t tick) {
  for (;;) {
    if (shared_.stopping.load()) return false;
    const std::uint64_t now = platform::tickCount64();
    if (now >= tick) return true;
    pause(static_cast<int>(std::min<std::uint64_t>(tick - now, limits::kMaxRetryAfterMs)));
  }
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
  if (!tool_) {
    tool_ = std::make_unique<CLibcurlTool>();
    toolForWake_.store(tool_.get());
  }
  // A segment whose answers keep ending short waits longer each time,
  // whichever worker it is handed to.
  if (!waitUntil(task->NextRequestTick.load())) {
    task->TaskStatus.store(STATUS_ATTEMPTED);
    return 1;
  }
  const bool inOrder = shared_.rangesIgnored.load();
  // A server that ignores Range is read over one connection: a worker handed
  // a segment while another reads the body leaves the segment to the reader
  // (it goes back in line untouched).
  if (inOrder && shared_.inOrderReader.exchange(true)) {
    task->TaskStatus.store(STATUS_ATTEMPTED);
    return 1;
  }
  const std::uint64_t started = platform::tickCount64();
  const CURLcode rc = inOrder ? tool_->httpDownloadInOrder(task->RemotePath, this)
                              : tool_->httpDownloadContent(task->RemotePath, from, task->EndPos, this);
  const RangedAnswer& answer = tool_->lastAnswer();
  if (inOrder || answer.readInOrder) shared_.inOrderReader.store(false);
  task->RequestTimes.fetch_add(1);
  task->TaskStatus.store(STATUS_ATTEMPTED);
  noteAnswer(answer);

  // Ended by the downloader (a stop, or another worker reading the whole
  // body): no fault of the server's.
  if (rc == CURLE_ABORTED_BY_CALLBACK) return 1;
  const bool whole = inOrder || answer.readInOrder
                         ? rc == CURLE_OK
                         : task->DownloadedPos.load(std::memory_order_acquire) == task->EndPos;
  if (whole) {
    shortAnswers_ = 0;
    task->ShortAnswers.store(0);
    return 1;
  }
  // The segment is already back in line for another worker (after its own
  // back-off); this worker waits too, so however many segments are in
  // trouble, each worker asks only so often.
  ++shortAnswers_;
  const int segmentShort = task->ShortAnswers.fetch_add(1) + 1;
  std::uint64_t asked = 0;
  if (answer.retryAfterSeconds >= 0) {
    asked = static_cast<std::uint64_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(answer.retryAfterSeconds) * 1000, limits::kMaxRetryAfterMs));
  }
  task->NextRequestTick.store(started + std::max(asked, static_cast<std::uint64_t>(limits::backoffMs(segmentShort))));
  waitUntil(started + std::max(asked, static_cast<std::uint64_t>(limits::backoffMs(shortAnswers_))));
  return 1;
}

void CDownloadThread::noteAnswer(const RangedAnswer& answer) {
  if (answer.otherEntity && !shared_.remoteChanged.exchange(true)) {
    QMLOG << " Remote file changed: ETag " << platform::printableText(answer.etag) << " instead of "
          << platform::printableText(shared_.etag.empty() ? shared_.validator : shared_.etag);
  }
}
