// A host without a display: windows are images in memory, the event loop is
// a queue of posted tasks plus timers. Tests and screenshots use it; the
// test driver feeds it input.
//
// Threads: created on the GUI thread; post() and quit() from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "uikit/host/Host.h"

namespace uikit {

class HeadlessHost : public IHost {
 public:
  HeadlessHost();
  ~HeadlessHost() override;

  std::unique_ptr<IHostWindow> createWindow(IHostWindowClient& client, IHostWindow* owner, const std::string& title,
                                            int width, int height) override;
  void post(std::function<void()> task) override;
  unsigned addTimer(unsigned periodMs, std::function<void()> tick) override;
  void removeTimer(unsigned id) override;
  void runUntil(const std::function<bool()>& done) override;
  void quit() override;
  bool quitRequested() const override { return quit_.load(); }
  Size screenSize() const override { return {1920, 1080}; }
  bool isGuiThread() const override { return std::this_thread::get_id() == gui_; }

  // Runs what is ready now (posted tasks, due timers) without waiting;
  // returns how many ran. Bounded so a task that re-posts itself ends.
  int pump(int maxTasks = 10000);
  // A loop that sees nothing to do for this long gives up (tests must not
  // hang); 0 = wait for ever, as a real loop does.
  void setIdleLimit(std::chrono::milliseconds limit) { idleLimit_ = limit; }
  // Clears a quit request so tests can run several loops in one process.
  void resetQuit() { quit_ = false; }

 private:
  struct Timer {
    std::chrono::steady_clock::time_point due;
    std::chrono::milliseconds period;
    std::function<void()> tick;
  };
  bool runOne(bool wait);

  std::thread::id gui_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  std::map<unsigned, Timer> timers_;  // GUI thread only
  unsigned nextTimer_ = 1;
  std::atomic<bool> quit_{false};
  std::chrono::milliseconds idleLimit_{0};
};

}  // namespace uikit
