#include "uikit/host/HeadlessHost.h"

#include "uikit/core/UiLog.h"
#include "uikit/host/HeadlessWindow.h"

namespace uikit {

HeadlessHost::HeadlessHost() : gui_(std::this_thread::get_id()) {}

HeadlessHost::~HeadlessHost() = default;

std::unique_ptr<IHostWindow> HeadlessHost::createWindow(IHostWindowClient& client, IHostWindow*,
                                                        const std::string& title, int width, int height) {
  return std::make_unique<HeadlessWindow>(client, title, width, height);
}

void HeadlessHost::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  cv_.notify_one();
}

unsigned HeadlessHost::addTimer(unsigned periodMs, std::function<void()> tick) {
  const unsigned id = nextTimer_++;
  auto period = std::chrono::milliseconds(std::max(1u, periodMs));
  timers_[id] = Timer{std::chrono::steady_clock::now() + period, period, std::move(tick)};
  return id;
}

void HeadlessHost::removeTimer(unsigned id) { timers_.erase(id); }

void HeadlessHost::quit() {
  quit_ = true;
  cv_.notify_all();
}

bool HeadlessHost::runOne(bool wait) {
  const auto now = std::chrono::steady_clock::now();
  // Due timers first, earliest first; a timer removed by another tick stays removed.
  unsigned dueId = 0;
  auto dueAt = std::chrono::steady_clock::time_point::max();
  for (auto& [id, t] : timers_) {
    if (t.due <= now && t.due < dueAt) {
      dueId = id;
      dueAt = t.due;
    }
  }
  if (dueId) {
    Timer& t = timers_[dueId];
    t.due = now + t.period;
    auto tick = t.tick;  // the tick may remove its own timer
    tick();
    return true;
  }
  std::function<void()> task;
  {
    std::unique_lock lock(mutex_);
    if (tasks_.empty() && wait) {
      auto until = std::chrono::steady_clock::time_point::max();
      for (auto& [id, t] : timers_) until = std::min(until, t.due);
      if (idleLimit_.count() > 0) until = std::min(until, now + idleLimit_);
      if (until == std::chrono::steady_clock::time_point::max()) {
        cv_.wait(lock, [&] { return !tasks_.empty() || quit_.load(); });
      } else {
        cv_.wait_until(lock, until, [&] { return !tasks_.empty() || quit_.load(); });
      }
    }
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
  return true;
}

int HeadlessHost::pump(int maxTasks) {
  int n = 0;
  while (n < maxTasks && runOne(false)) ++n;
  return n;
}

void HeadlessHost::runUntil(const std::function<bool()>& done) {
  auto lastWork = std::chrono::steady_clock::now();
  while (!quit_.load() && !done()) {
    if (runOne(true)) {
      lastWork = std::chrono::steady_clock::now();
      continue;
    }
    if (idleLimit_.count() > 0 && std::chrono::steady_clock::now() - lastWork >= idleLimit_) {
      uiLog(" Headless loop: nothing happened within the idle limit; leaving the loop");
      return;
    }
  }
}

}  // namespace uikit
