// The window's view adapter: calls reach the view on the GUI thread only,
// progress is coalesced to one pending post, answers come back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "RecordingInstallView.h"
#include "install/InstallViewAdapter.h"

namespace {

// A GUI thread of its own with a queue, counting how deep the queue gets.
class QueueGui final : public IGuiDispatcher {
 public:
  // The thread starts inside the initializer list and runs loop() at once, which relies on thread_
  // being the last member.
  QueueGui() : thread_([this] { loop(); }) {}
  // The flag is set under the mutex so loop() cannot miss it between testing its condition and
  // going to sleep. Tasks still queued run before join() returns, because loop() leaves only on an
  // empty queue.
  ~QueueGui() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    // Counts waiting tasks only: loop() removes a task before running it, so one task running and
    // one waiting is a depth of 1.
    maxDepth_ = std::max(maxDepth_, queue_.size());
    changed_.notify_all();
  }
  // Blocks the caller until the task has run, which is why the lambda may capture locals by
  // reference. It must be called from another thread: on the GUI thread it would wait for a task
  // that only that same thread can run.
  bool invoke(std::function<void()> task) override {
    std::promise<void> done;
    auto ran = done.get_future();
    post([&] {
      task();
      done.set_value();
    });
    ran.wait();
    return true;
  }
  // Waits (bounded) until the queue is empty and idle.
  bool drain() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, since the last task is popped before it runs; running_ covers
    // that gap. The result is false if the 20 seconds pass first.
    return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return queue_.empty() && !running_; });
  }
  std::size_t maxDepth() {
    std::lock_guard lock(mutex_);
    return maxDepth_;
  }
  std::thread::id id() const { return thread_.get_id(); }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Reached with an empty queue only when stopping_ is set, so stopping still works through
      // what was posted before.
      if (queue_.empty()) return;
      auto task = std::move(queue_.front());
      queue_.pop_front();
      running_ = true;
      // The task runs unlocked so that other threads, and the task itself, can post meanwhile.
      lock.unlock();
      task();
      lock.lock();
      running_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  std::size_t maxDepth_ = 0;
  bool running_ = false;
  bool stopping_ = false;
  // Declared last so that the mutex, the condition, the queue and the flags are initialized before
  // loop() uses them.
  std::thread thread_;
};

// A window view that checks it is called on the GUI thread only.
class GuiThreadView final : public IInstallView, public IProgressReceiver {
 public:
  explicit GuiThreadView(const QueueGui& gui) : gui_(gui) {}
  // The comma operator runs the thread check first and then yields the answer. Only kCancel gives
  // 1, so a test can tell a real answer from a constant one.
  int ShowMessage(MessageKind kind) override { return check(), kind == MessageKind::kCancel ? 1 : 0; }
  std::string GetInstallFolder() override { return check(), "/opt/Brevio"; }
  void SetInstallFolder(const std::string&) override { check(); }
  void ShowInstallPage() override { check(); }
  void SetInstallProgress(int bar, const std::string& label) override {
    check();
    lastBar = bar, lastLabel = label, ++bars;
  }
  IProgressReceiver* DownloadProgressReceiver() override { return check(), this; }
  void ShowInstallFailure() override { check(); }
  void EnterFinishState(bool) override { check(), ++finishes; }
  void Restore() override { check(); }
  void SetAdviceUrl(const std::string&) override { check(); }
  void OpenUrl(const std::string&) override { check(); }
  void UpdateDownloadProgress(std::int64_t downloaded, std::int64_t, std::string_view speed,
                              std::string_view) override {
    check();
    lastDownloaded = downloaded, lastSpeed = speed;
  }

  // Plain fields are enough because the GUI thread writes them and the test reads them after
  // drain(), whose mutex orders the two. offThread is atomic since a wrong call could come from
  // several threads at once.
  int lastBar = -1, bars = 0, finishes = 0;
  std::string lastLabel, lastSpeed;
  std::int64_t lastDownloaded = -1;
  std::atomic<int> offThread{0};

 private:
  void check() {
    if (std::this_thread::get_id() != gui_.id()) ++offThread;
  }
  const QueueGui& gui_;
};

// Eight threads alternate between bar and download updates, so both kinds of progress compete for
// the same queue. One pending post must serve them both.
TEST(InstallViewAdapter, ManyThreadsOfProgressLeaveOnePendingPostAndTheNewestValue) {
  QueueGui gui;
  GuiThreadView view(gui);
  InstallViewAdapter adapter(view, gui);
  IProgressReceiver* receiver = adapter.DownloadProgressReceiver();
  ASSERT_NE(receiver, nullptr);
  constexpr int kThreads = 8, kUpdates = 100000;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kUpdates; ++i) {
        if (i % 2 == 0) {
          adapter.SetInstallProgress(i % 90, "p");
        } else {
          // The value is different for each thread and step, up to 7 * 100000 + 99999 = 799999, so
          // a leftover from the loop is unlikely to pass for the final 42.
          receiver->UpdateDownloadProgress(t * kUpdates + i, 1, "s", "r");
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Sent after the join, so these two are certainly the newest values and no worker can overwrite
  // them.
  adapter.SetInstallProgress(90, "last");
  receiver->UpdateDownloadProgress(42, 100, "final", "");
  ASSERT_TRUE(gui.drain());
  EXPECT_EQ(gui.maxDepth(), 1u);
  EXPECT_EQ(view.lastBar, 90);
  EXPECT_EQ(view.lastLabel, "last");
  EXPECT_EQ(view.lastDownloaded, 42);
  EXPECT_EQ(view.lastSpeed, "final");
  // Each thread sends 50000 bar values, 400000 in all, and the view must see fewer than that.
  EXPECT_LT(view.bars, kThreads * kUpdates / 2);  // coalesced, not one paint per value
  EXPECT_EQ(view.offThread.load(), 0);
}

TEST(InstallViewAdapter, AnswersAndOrderFromTheGuiThread) {
  QueueGui gui;
  GuiThreadView view(gui);
  InstallViewAdapter adapter(view, gui);
  EXPECT_EQ(adapter.ShowMessage(MessageKind::kCancel), 1);
  EXPECT_EQ(adapter.ShowMessage(MessageKind::kPathError), 0);
  EXPECT_EQ(adapter.GetInstallFolder(), "/opt/Brevio");
  adapter.SetInstallProgress(100, "done");
  adapter.EnterFinishState(true);
  adapter.Restore();
  // Lets calls still in the queue finish before the view's plain fields are read.
  ASSERT_TRUE(gui.drain());
  EXPECT_EQ(view.lastBar, 100);
  EXPECT_EQ(view.finishes, 1);
  EXPECT_EQ(view.offThread.load(), 0);
}

// No GUI to run it: a box answers "no or closed", the folder is empty, and
// nobody waits.
TEST(InstallViewAdapter, WithoutAGuiABoxAnswersNo) {
  struct GoneGui final : IGuiDispatcher {
    void post(std::function<void()>) override {}
    // Returns false without running the task, so the view never supplies an answer and the adapter
    // must give its own.
    bool invoke(std::function<void()>) override { return false; }
  } gone;
  RecordingInstallView view;
  InstallViewAdapter adapter(view, gone);
  EXPECT_EQ(adapter.ShowMessage(MessageKind::kCancel), 0);
  EXPECT_EQ(adapter.GetInstallFolder(), "");
  EXPECT_EQ(adapter.DownloadProgressReceiver(), nullptr);
  adapter.SetInstallProgress(5, "x");
  EXPECT_TRUE(view.bars().empty());
}

}  // namespace
