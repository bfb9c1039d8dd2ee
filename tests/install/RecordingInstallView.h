// An install view that records what the workflow asks of it, for tests.
// Message boxes answer with a fixed value. Thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "install/IInstallView.h"

class RecordingInstallView final : public IInstallView {
 public:
  explicit RecordingInstallView(std::string installFolder = {}) : folder_(std::move(installFolder)) {}

  int ShowMessage(int kind) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(kind);
    return answer_;
  }
  std::string GetInstallFolder() override {
    std::lock_guard lock(mutex_);
    return folder_;
  }
  void SetInstallFolder(const std::string& folder) override {
    std::lock_guard lock(mutex_);
    folder_ = folder;
    ++folderSets_;
  }
  void ShowInstallPage() override {
    std::lock_guard lock(mutex_);
    ++installPages_;
  }

  std::vector<int> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  int folderSets() const {
    std::lock_guard lock(mutex_);
    return folderSets_;
  }
  int installPages() const {
    std::lock_guard lock(mutex_);
    return installPages_;
  }

 private:
  mutable std::mutex mutex_;
  std::string folder_;
  std::vector<int> messages_;
  int folderSets_ = 0;
  int installPages_ = 0;
  int answer_ = 1;
};
