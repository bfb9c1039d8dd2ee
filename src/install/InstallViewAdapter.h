// The install view of a window, seen from the install thread: every call is
// handed to the GUI thread, so the road never touches a control itself and
// the GUI thread never waits for the road.
//
// Progress is coalesced: the road (and the download engine) may report
// thousands of values a second, but at most one progress post is pending
// at a time and it shows the newest values when it runs. Message boxes and
// the install folder are asked on the GUI thread and waited for; a box that
// could not be shown (the window has gone) answers 0, "no or closed".
//
// Threads: the IInstallView and IProgressReceiver operations from any
// thread (the install thread, the engine's loop); the wrapped view and its
// receiver are called on the GUI thread only. The wrapped view and the
// dispatcher outlive the adapter, and the adapter outlives every task it
// posted (the window destroys it only after the install thread has ended
// and the GUI queue has drained, or drops its queue first).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "engine/IProgressReceiver.h"
#include "install/IGuiDispatcher.h"
#include "install/IInstallView.h"

class InstallViewAdapter final : public IInstallView, public IProgressReceiver {
 public:
  InstallViewAdapter(IInstallView& guiView, IGuiDispatcher& gui);

  int ShowMessage(MessageKind kind) override;
  std::string GetInstallFolder() override;
  void SetInstallFolder(const std::string& folder) override;
  void ShowInstallPage() override;
  void SetInstallProgress(int barValue, const std::string& labelText) override;
  // This adapter when the window has a receiver, else nullptr.
  IProgressReceiver* DownloadProgressReceiver() override;
  void ShowInstallFailure() override;
  void EnterFinishState(bool succeeded) override;
  void Restore() override;
  void SetAdviceUrl(const std::string& url) override;
  void OpenUrl(const std::string& url) override;

  void UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, std::string_view speedText,
                              std::string_view remainingText) override;

 private:
  struct Bar {
    int value;
    std::string label;
  };
  struct Download {
    std::int64_t downloaded;
    std::int64_t total;
    std::string speed;
    std::string remaining;
  };

  // Posts the progress task unless one is pending.
  void postProgressLocked();
  void showPendingProgress();

  IInstallView& guiView_;
  IGuiDispatcher& gui_;
  IProgressReceiver* guiReceiver_ = nullptr;  // asked once, on the GUI thread

  std::mutex progressMutex_;
  bool progressPending_ = false;
  std::optional<Bar> bar_;
  std::optional<Download> download_;
};
