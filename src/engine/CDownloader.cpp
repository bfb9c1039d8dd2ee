#include "engine/CDownloader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "log/Log.h"
#include "platform/Tick.h"

namespace {
// The loop sleeps on the pool's idle signal, so a worker coming back (or
// start/stop) wakes it at once; these are only the longest naps.
constexpr int kRunningWaitMs = 50;
constexpr int kPausedWaitMs = 100;
constexpr int kStoppingWaitMs = 10;
}  // namespace

CDownloader::CDownloader(std::string downloadUrl, std::string setupFilePath, std::string taskInfoPath, int workerCount)
    : downloadUrl_(std::move(downloadUrl)),
      setupFilePath_(std::move(setupFilePath)),
      taskInfoPath_(std::move(taskInfoPath)),
      workerCount_(workerCount),
      tasks_(downloadUrl_, setupFilePath_, taskInfoPath_),
      workers_(setupFilePath_) {
  info_.tick = platform::tickCount();
  loop_ = std::thread([this] { downloaderThread(); });
}

CDownloader::~CDownloader() {
  stop();
  waitForLoop();
}

errorcode CDownloader::downloadInit(const std::string& label, IEventSink* events) {
  if (workers_.createThreads(workerCount_) == 0) return EC_OPEN_FILE_FAIL;
  tasks_.setSetupFile(workers_.setupFile());
  const errorcode rc = tasks_.loadDownloadTask(label, events);
  if (rc == EC_SUCCESS && !tasks_.loadedFromFile()) {
    // A new plan refetches every byte, overwriting what is there; only what
    // an earlier, larger file left beyond the new size must go. (Cutting to
    // zero instead would make the file system flush the whole new file when
    // it is closed, as it does for a file rewritten from scratch.)
    struct stat st {};
    if (::fstat(workers_.setupFile(), &st) == 0 && st.st_size > tasks_.ContentLength &&
        ::ftruncate(workers_.setupFile(), tasks_.ContentLength) != 0) {
      QMLOG << " Setup file not truncated: " << setupFilePath_;
    }
  }
  if (rc == EC_SUCCESS) {
    DownloadShared& shared = workers_.shared();
    shared.plan.clear();
    for (const auto& task : tasks_.tasks()) shared.plan.push_back(task.get());
    shared.contentLength = tasks_.ContentLength;
    shared.validator = tasks_.ifRangeValidator();
    shared.etag = tasks_.downloadEtag();
    worked_.store(false);
    planned_.store(true);
    // The record starts from what an earlier run left on disk, so the first
    // speed after a resume counts only the bytes that arrive now.
    const std::int64_t resumed = tasks_.receivedBytes();
    std::lock_guard lock(infoMutex_);
    info_.downloaded = resumed;
  } else {
    QMLOG << " [Error]: "
          << "error to loadDownloadTask";
  }
  return rc;
}

void CDownloader::setState(int state) {
  {
    std::lock_guard lock(stateMutex_);
    state_.store(state);
  }
  stateChanged_.notify_all();
}

bool CDownloader::waitForStopping(int milliseconds) {
  std::unique_lock lock(stateMutex_);
  return stateChanged_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                [this] { return state_.load() == DOWNLOADER_STOPPING; });
}

int CDownloader::start() {
  workers_.shared().stopping.store(false);
  setState(DOWNLOADER_RUNNING);
  workers_.idleSignal().set();
  return 1;
}

int CDownloader::stop() {
  workers_.shared().stopping.store(true);
  setState(DOWNLOADER_STOPPING);
  workers_.idleSignal().set();
  return 1;
}

void CDownloader::waitForLoop() {
  if (loop_.joinable()) loop_.join();
}

DownloadInfo CDownloader::progress() const {
  std::lock_guard lock(infoMutex_);
  return info_;
}

void CDownloader::updateDownloadInfo(bool last) {
  const std::uint32_t tick = platform::tickCount();
  // Progress moves with the bytes as they arrive; what the task-info file
  // claims moves only once they are written.
  const std::int64_t downloaded = tasks_.receivedBytes();
  DownloadInfo next;
  {
    std::lock_guard lock(infoMutex_);
    // Within one tick the record stays as it is, but for the last update:
    // the record must end with every byte, however fast the end came.
    if (tick == info_.tick && !last) return;
    next.tick = tick;
    next.downloaded = downloaded;
    next.downloadTime =
        tick == info_.tick ? info_.downloadTime : tasks_.addDownloadTime(static_cast<std::int32_t>(tick - info_.tick));
  }
  const std::int64_t length = tasks_.ContentLength;
  next.percent = length > 0 ? static_cast<double>(static_cast<std::int64_t>(static_cast<double>(downloaded) /
                                                                            static_cast<double>(length) * 10000)) /
                                  100
                            : 0.0;
  next.requestTimes = tasks_.totalRequestTimes();
  std::lock_guard lock(infoMutex_);
  info_ = next;
}

void CDownloader::downloaderThread() {
  double saveCounter = 0;
  bool interrupted = false;
  bool oneConnectionSeen = false;
  for (;;) {
    const int state = state_.load();
    if (state == DOWNLOADER_STOPPING) {
      if (!workers_.hasBusyThreads()) break;
      if (!interrupted) {
        // A worker resting after failed requests need not finish its rest.
        workers_.interruptBusyThreads();
        interrupted = true;
      }
      workers_.reclaimIdleThreads();
      tasks_.requeueTasks();
      updateDownloadInfo();
      workers_.idleSignal().waitFor(kStoppingWaitMs);
      continue;
    }
    if (state == DOWNLOADER_PAUSED) {
      workers_.idleSignal().waitFor(kPausedWaitMs);
      continue;
    }
    if (progress().percent / 10 > saveCounter) {
      saveCounter += 1;
      tasks_.saveTaskInfoLater();
    }
    if (workers_.shared().remoteChanged.load()) {
      // Bytes of two versions must not meet in the setup file: this run
      // ends incomplete, and the next one sees the new validator.
      QMLOG << " Download will stop: the remote file changed";
      stop();
      continue;
    }
    if (tasks_.hasUnfinishedTasks() || workers_.hasBusyThreads()) {
      handOutWork(oneConnectionSeen);
      // The hand-out may have taken back the last busy worker (its wake
      // already spent): then the end is seen at once, without a nap.
      if (workers_.hasBusyThreads() || tasks_.hasUnfinishedTasks()) workers_.idleSignal().waitFor(kRunningWaitMs);
    } else {
      // No pause here: nothing waits for one, and it would only delay the
      // end of every download.
      beginStopping();
      QMLOG << " Download will stop";
    }
  }
  finish();
}

void CDownloader::handOutWork(bool& oneConnectionSeen) {
  worked_.store(true);
  workers_.reclaimIdleThreads();
  tasks_.requeueTasks();
  updateDownloadInfo();
  // A server that ignores Range gets one connection: the worker that found
  // out reads the whole body in order, and the others' requests end now
  // instead of at their limits (or after a retried connect).
  const bool oneConnection = workers_.shared().rangesIgnored.load();
  if (oneConnection && !oneConnectionSeen) {
    oneConnectionSeen = true;
    workers_.interruptBusyThreads();
  }
  while (tasks_.hasWaitingTasks() && workers_.hasIdleThreads()) {
    // Meanwhile only segments the reader has completed are handed out (to be
    // marked finished, which needs no request).
    const DownloadTask* next = tasks_.nextWaitingTask();
    if (oneConnection && workers_.hasBusyThreads() && next->DownloadedPos.load() != next->EndPos) break;
    workers_.dispatchTask(tasks_.getNextTask());
  }
}

void CDownloader::beginStopping() {
  {
    std::lock_guard lock(stateMutex_);
    int expected = DOWNLOADER_RUNNING;
    state_.compare_exchange_strong(expected, DOWNLOADER_STOPPING);
  }
  stateChanged_.notify_all();
}

void CDownloader::finish() {
  // Without a plan (the size request failed) there is nothing to save, and
  // saving the empty list would overwrite the task-info file of an earlier
  // run: its next start would plan afresh and lose the bytes already fetched.
  const bool planned = planned_.load();
  if (planned && !tasks_.allTasksFinished()) {
    QMLOG << " Stopping Download,"
          << "Mission Failed";
    tasks_.saveTaskInfo();
  }
  workers_.stopIdleThreads();
  updateDownloadInfo(/*last=*/true);
  QMLOG << " Stopping Download,"
        << "Update DownloadInfo";
  // A run that ends unfinished is resumed later, perhaps after a restart of
  // the machine: its last save is the one made durable (where that matters).
  if (planned && tasks_.allTasksFinished()) {
    tasks_.saveTaskInfo();
  } else if (planned) {
    tasks_.saveTaskInfoDurably();
  }
  QMLOG << " Download Stopped！";
}
