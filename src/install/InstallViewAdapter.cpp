#include "install/InstallViewAdapter.h"

#include <utility>

InstallViewAdapter::InstallViewAdapter(IInstallView& guiView, IGuiDispatcher& gui) : guiView_(guiView), gui_(gui) {
  // Fetched once on the GUI thread, so later questions about the receiver need no round trip.
  gui_.invoke([this] { guiReceiver_ = guiView_.DownloadProgressReceiver(); });
}

int InstallViewAdapter::ShowMessage(MessageKind kind) {
  // This answer stands when there is no GUI to run the task, so it counts as "no".
  int answer = 0;
  gui_.invoke([&] { answer = guiView_.ShowMessage(kind); });
  return answer;
}

std::string InstallViewAdapter::GetInstallFolder() {
  std::string folder;
  gui_.invoke([&] { folder = guiView_.GetInstallFolder(); });
  return folder;
}

void InstallViewAdapter::SetInstallFolder(const std::string& folder) {
  // The folder is captured by value because the caller's string may be gone when the task runs.
  gui_.post([this, folder] { guiView_.SetInstallFolder(folder); });
}

void InstallViewAdapter::ShowInstallPage() {
  gui_.post([this] { guiView_.ShowInstallPage(); });
}

void InstallViewAdapter::SetInstallProgress(int barValue, const std::string& labelText) {
  std::lock_guard lock(progressMutex_);
  bar_ = Bar{barValue, labelText};
  postProgressLocked();
}

IProgressReceiver* InstallViewAdapter::DownloadProgressReceiver() {
  return guiReceiver_ ? this : nullptr;
}

void InstallViewAdapter::UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, std::string_view speedText,
                                                std::string_view remainingText) {
  std::lock_guard lock(progressMutex_);
  download_ = Download{downloaded, total, std::string(speedText), std::string(remainingText)};
  postProgressLocked();
}

void InstallViewAdapter::postProgressLocked() {
  if (progressPending_) return;  // the pending post will show the newest values
  progressPending_ = true;
  gui_.post([this] { showPendingProgress(); });
}

void InstallViewAdapter::showPendingProgress() {
  std::optional<Bar> bar;
  std::optional<Download> download;
  {
    std::lock_guard lock(progressMutex_);
    bar.swap(bar_);
    download.swap(download_);
    // Cleared under the same lock that takes the values: a later update then posts a new task and
    // is not lost. The view is called after the lock is released, so drawing does not hold up the
    // reporting threads.
    progressPending_ = false;
  }
  if (download && guiReceiver_) {
    guiReceiver_->UpdateDownloadProgress(download->downloaded, download->total, download->speed, download->remaining);
  }
  if (bar) guiView_.SetInstallProgress(bar->value, bar->label);
}

void InstallViewAdapter::ShowInstallFailure() {
  gui_.post([this] { guiView_.ShowInstallFailure(); });
}

void InstallViewAdapter::EnterFinishState(bool succeeded) {
  gui_.post([this, succeeded] { guiView_.EnterFinishState(succeeded); });
}

void InstallViewAdapter::Restore() {
  gui_.post([this] { guiView_.Restore(); });
}

void InstallViewAdapter::SetAdviceUrl(const std::string& url) {
  gui_.post([this, url] { guiView_.SetAdviceUrl(url); });
}

void InstallViewAdapter::OpenUrl(const std::string& url) {
  gui_.post([this, url] { guiView_.OpenUrl(url); });
}
