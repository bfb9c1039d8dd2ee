// A host without a display: windows are images in memory, the event loop is
// a queue of posted tasks plus timers. Tests and screenshots use it; the
// test driver feeds it input. The folder picker and the message box answer
// from a script the test sets, and timers can run on a test clock that only
// moves when the test says so.
//
// Threads: created on the GUI thread; post() and quit() from any thread;
// everything else on the GUI thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "uikit/host/Host.h"

namespace uikit {

class HeadlessHost : public IHost {
 public:
  HeadlessHost();
  ~HeadlessHost() override;

  std::unique_ptr<IHostWindow> createWindow(IHostWindowClient& client, IHostWindow* owner, const std::string& title,
                                            int width, int height) override;
  // The loop: posted work and timers run on the thread that made the host.
  void runUntil(const std::function<bool()>& done) override;
  void post(std::function<void()> task) override;
  void quit() override;
  bool quitRequested() const override { return quit_.load(); }
  unsigned addTimer(unsigned periodMs, std::function<void()> tick) override;
  void removeTimer(unsigned id) override;
  Size screenSize() const override { return {screen_.width / screen_.scale, screen_.height / screen_.scale}; }
  ScreenFacts screenFacts(const IHostWindow*) const override { return screen_; }
  bool isGuiThread() const override { return std::this_thread::get_id() == gui_; }
  std::optional<std::string> chooseFolder(IHostWindow* owner, const std::string& initial) override;
  void messageBox(IHostWindow* owner, const std::string& text, const std::string& caption) override;
  void setApplicationId(const std::string& id) override { applicationId_ = id; }

  // What the dialogs were asked, in order.
  struct Asked {
    std::string kind;   // "folder" or "message"
    std::string owner;  // the owner's title; empty without one
    std::string text;   // the initial folder, or the message
    std::string caption;
  };
  // The picker's next answers, first in first out: a folder, or nothing for
  // Cancel. With the script empty the picker answers Cancel.
  void scriptFolder(std::optional<std::string> answer) { folderScript_.push_back(std::move(answer)); }
  // Runs while a box is "open" (e.g. to check that its owner is disabled).
  void onDialog(std::function<void(const Asked&)> probe) { dialogProbe_ = std::move(probe); }
  const std::vector<Asked>& asked() const { return asked_; }
  const std::string& applicationId() const { return applicationId_; }
  void setScreenFacts(ScreenFacts facts) { screen_ = facts; }

  // Timers follow a test clock from now on: they fire only when the test
  // advances it, however long the test really takes.
  void useTestClock() { testClock_ = true; }
  // Moves the test clock on by `step`, firing every timer that falls due on
  // the way in time order (with posted work run after each tick). Returns
  // how many ticks ran.
  int advanceClock(std::chrono::milliseconds step);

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
  std::chrono::steady_clock::time_point now() const { return testClock_ ? testNow_ : std::chrono::steady_clock::now(); }
  void record(Asked asked);

  std::thread::id gui_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  std::map<unsigned, Timer> timers_;  // GUI thread only
  unsigned nextTimer_ = 1;
  std::atomic<bool> quit_{false};
  std::chrono::milliseconds idleLimit_{0};
  bool testClock_ = false;
  std::chrono::steady_clock::time_point testNow_{};
  ScreenFacts screen_{1920, 1080, 1};
  std::deque<std::optional<std::string>> folderScript_;
  std::vector<Asked> asked_;
  std::function<void(const Asked&)> dialogProbe_;
  std::string applicationId_;
};

}  // namespace uikit
