#include "engine/CThread.h"

CThread::CThread(std::mutex& writeMutex, CEvent* idleSignal) : writeMutex_(writeMutex), idleSignal_(idleSignal) {}

CThread::~CThread() {
  end();
  join();
}

void CThread::start() {
  thread_ = std::thread([this] { procedure(); });
}

void CThread::assignTask(DownloadTask* task) {
  segment_.store(task, std::memory_order_release);
  state_.store(THREAD_WORK);
  wake_.set();
}

void CThread::end() {
  state_.store(THREAD_END);
  wake_.set();
}

void CThread::join() {
  if (thread_.joinable()) thread_.join();
}

void CThread::procedure() {
  for (;;) {
    const int state = state_.load();
    if (state == THREAD_END) return;
    if (state == THREAD_IDLE) {
      wake_.wait();
      continue;
    }
    // The wake-up that came with this work may still be pending when the
    // worker saw the new state before it waited; left there, it would cut
    // short the first pause inside run().
    wake_.reset();
    run();
    // end() may have come in while we worked; it wins.
    int expected = THREAD_WORK;
    state_.compare_exchange_strong(expected, THREAD_IDLE);
    if (idleSignal_) idleSignal_->set();
  }
}
