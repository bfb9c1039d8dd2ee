// An install view for the workflow's tests: records messages, the folder it
// is given, page switches, progress, the failure page, the finish state and
// opened addresses. Message boxes answer yes. Thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "install/IInstallView.h"

// Calls may come from worker threads while a test reads, so every access to the recorded data goes
// through record() or copy(), which take the same mutex.
class RecordingInstallView final : public IInstallView {
 public:
  // The starting folder is stored directly and does not count in folderSets().
  explicit RecordingInstallView(std::string installFolder = {}) : folder_(std::move(installFolder)) {}

  int ShowMessage(MessageKind kind) override {
    // The 1 is the "yes" answer, given for every kind of message.
    return record([&] { messages_.push_back(kind); }, 1);
  }
  std::string GetInstallFolder() override { return copy(folder_); }
  void SetInstallFolder(const std::string& folder) override {
    // Folder and counter change under one lock, so a reader cannot see one without the other's
    // lock being released.
    record([&] { folder_ = folder, ++folderSets_; }, 0);
  }
  void ShowInstallPage() override {
    record([&] { ++installPages_; }, 0);
  }
  void SetInstallProgress(int bar, const std::string&) override {
    // Only the bar value is kept; the label is dropped.
    record([&] { bars_.push_back(bar); }, 0);
  }
  // This view takes no download progress, so callers get null and must check for it.
  IProgressReceiver* DownloadProgressReceiver() override { return nullptr; }
  void ShowInstallFailure() override {
    record([&] { ++failurePages_; }, 0);
  }
  void EnterFinishState(bool succeeded) override {
    record([&] { finishes_.push_back(succeeded); }, 0);
  }
  void Restore() override {
    record([&] { ++restores_; }, 0);
  }
  void SetAdviceUrl(const std::string& url) override {
    record([&] { advice_ = url; }, 0);
  }
  void OpenUrl(const std::string& url) override {
    record([&] { opened_.push_back(url); }, 0);
  }

  // The getters return copies, so a result stays unchanged while later calls are recorded.
  std::vector<MessageKind> messages() const { return copy(messages_); }
  std::vector<int> bars() const { return copy(bars_); }
  std::vector<bool> finishes() const { return copy(finishes_); }
  std::vector<std::string> opened() const { return copy(opened_); }
  int failurePages() const { return copy(failurePages_); }
  int folderSets() const { return copy(folderSets_); }
  int installPages() const { return copy(installPages_); }
  std::string advice() const { return copy(advice_); }

 private:
  // Runs f under the lock and passes the answer through; callers without a result give 0. f must
  // not call back into the view, because the mutex is not recursive.
  template <typename F>
  int record(F f, int answer) {
    std::lock_guard lock(mutex_);
    f();
    return answer;
  }
  template <typename T>
  T copy(const T& value) const {
    // The return value is copied before the guard is released, so a concurrent push_back cannot
    // disturb it.
    std::lock_guard lock(mutex_);
    return value;
  }
  // Mutable because the const getters have to lock it too.
  mutable std::mutex mutex_;
  std::string folder_;
  std::vector<MessageKind> messages_;
  std::vector<int> bars_;
  std::vector<bool> finishes_;
  std::vector<std::string> opened_;
  int failurePages_ = 0;
  int folderSets_ = 0;
  int installPages_ = 0;
  int restores_ = 0;
  std::string advice_;
};
