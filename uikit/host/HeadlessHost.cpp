#include "uikit/host/HeadlessHost.h"

#include "uikit/core/UiLog.h"
#include "uikit/host/HeadlessWindow.h"

namespace uikit {

HeadlessHost::HeadlessHost() : gui_(std::this_thread::get_id()), testNow_(std::chrono::steady_clock::now()) {}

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
  // A zero period becomes 1 ms; otherwise the timer would be due again the moment it ticked, and
  // the test clock could not move past it.
  auto period = std::chrono::milliseconds(std::max(1u, periodMs));
  timers_[id] = Timer{now() + period, period, std::move(tick)};
  return id;
}

void HeadlessHost::record(Asked asked) {
  asked_.push_back(std::move(asked));
  if (dialogProbe_) dialogProbe_(asked_.back());
}

std::optional<std::string> HeadlessHost::chooseFolder(IHostWindow* owner, const std::string& initial) {
  auto* w = dynamic_cast<HeadlessWindow*>(owner);
  record(Asked{"folder", w ? w->title() : std::string(), initial, {}});
  if (folderScript_.empty()) {
    uiLog(" Headless folder picker: no scripted answer; answering Cancel");
    return std::nullopt;
  }
  auto answer = std::move(folderScript_.front());
  folderScript_.pop_front();
  return answer;
}

void HeadlessHost::messageBox(IHostWindow* owner, const std::string& text, const std::string& caption) {
  auto* w = dynamic_cast<HeadlessWindow*>(owner);
  record(Asked{"message", w ? w->title() : std::string(), text, caption});
}

int HeadlessHost::advanceClock(std::chrono::milliseconds step) {
  if (!testClock_) return 0;
  const auto target = testNow_ + step;
  int ticks = 0;
  // Bounded: a 1 ms timer over a long step still ends.
  for (int guard = 0; guard < 1000000; ++guard) {
    unsigned dueId = 0;
    auto dueAt = target;
    for (auto& [id, t] : timers_) {
      // A timer due exactly at target still counts, and a tie goes to the lower id because the map
      // is walked in id order. With one 30 ms timer just added, a 100 ms step ticks at 30, 60 and
      // 90 and returns 3.
      if (t.due <= dueAt && (!dueId || t.due < dueAt)) {
        dueId = id;
        dueAt = t.due;
      }
    }
    if (!dueId) break;
    testNow_ = std::max(testNow_, dueAt);
    Timer& t = timers_[dueId];
    // Rescheduled before the tick runs, since the tick may erase the timer and leave t dangling.
    t.due = testNow_ + t.period;
    auto tick = t.tick;  // the tick may remove its own timer
    tick();
    ++ticks;
    pump();
  }
  testNow_ = target;
  return ticks;
}

void HeadlessHost::removeTimer(unsigned id) {
  timers_.erase(id);
}

void HeadlessHost::quit() {
  quit_ = true;
  cv_.notify_all();
}

bool HeadlessHost::runOne(bool wait) {
  const auto now = this->now();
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
    // Counted from now, not from the old due time, so missed periods are dropped: a 10 ms timer
    // due at 10 but reached at 45 ticks once and is next due at 55.
    t.due = now + t.period;
    auto tick = t.tick;  // the tick may remove its own timer
    tick();
    return true;
  }
  std::function<void()> task;
  {
    std::unique_lock lock(mutex_);
    if (tasks_.empty() && wait) {
      // On the test clock no timer falls due by waiting.
      auto until = std::chrono::steady_clock::time_point::max();
      if (!testClock_) {
        for (auto& [id, t] : timers_) until = std::min(until, t.due);
      }
      if (idleLimit_.count() > 0) until = std::min(until, std::chrono::steady_clock::now() + idleLimit_);
      if (until == std::chrono::steady_clock::time_point::max()) {
        cv_.wait(lock, [&] { return !tasks_.empty() || quit_.load(); });
      } else {
        cv_.wait_until(lock, until, [&] { return !tasks_.empty() || quit_.load(); });
      }
    }
    // The wait may have ended for a timer or quit() instead of a task; runUntil() then checks its
    // conditions again, and its next runOne() fires the timer.
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  // Runs with mutex_ released, so the task can call post() or run a nested loop without deadlock.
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
    // A false from runOne() may just mean that a timer came due, so the time since the last work
    // decides.
    if (idleLimit_.count() > 0 && std::chrono::steady_clock::now() - lastWork >= idleLimit_) {
      uiLog(" Headless loop: nothing happened within the idle limit; leaving the loop");
      return;
    }
  }
}

}  // namespace uikit
