// The installer's main window: the welcome page with its settings and
// licence panel, the install page, the finish and retry pages. It is a view
// on the installer session: the session loads the configuration and runs
// the checks and the install road, the window shows them.
//
// It paints at once: the configuration arrives on the session's thread
// while the window is already up, and an Install pressed before then waits
// for it. The checks and the road run on the install thread and reach the
// window only through an InstallViewAdapter, which hands every call to the
// GUI thread; the GUI thread never waits for the network, the disk or
// another thread. Events the window sends before the session has started go
// out, in order, right after the session's own start-up events.
//
// Threads: GUI thread only, except that the session's thread and the
// install thread post private messages to it. EndInstallThread() after the
// message loop has ended, on the GUI thread or on a thread the GUI thread
// waits for (the GUI is then "ending", so the install thread's calls into it
// return without waiting).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MainWindowRules.h"
#include "MessageBoxWnd.h"
#include "config/ILabelSource.h"
#include "engine/IProgressReceiver.h"
#include "events/EventCatalogue.h"
#include "install/IGuiDispatcher.h"
#include "install/IInstallView.h"
#include "install/InstallerSession.h"
#include "uikit/frame/WindowFrame.h"

class InstallViewAdapter;
class SlideCarousel;

namespace uikit {
class Option;
}

class InstallUIMainWnd final : public uikit::WindowFrame,
                               public IInstallView,
                               public IProgressReceiver,
                               private IGuiDispatcher {
 public:
  // Private messages.
  static constexpr unsigned kLinkRefresh = uikit::WM_USER + 1;
  static constexpr unsigned kRestore = uikit::WM_USER + 2;
  // The message box's requests to its owner.
  static constexpr unsigned kQuitRequest = MessageBoxWnd::kQuitRequest;
  static constexpr unsigned kDownloadReset = MessageBoxWnd::kDownloadResetRequest;
  static constexpr unsigned kSessionStarted = uikit::WM_USER + 10;  // from the session's thread
  static constexpr unsigned kRunEnded = uikit::WM_USER + 11;        // from the install thread
  static constexpr unsigned kSlideTimer = 2000;
  static constexpr unsigned kSlideIntervalMs = 7000;
  // Ends the wait of an Install pressed before the configuration arrived.
  static constexpr unsigned kConfigurationWaitTimer = 2002;

  struct Setup {
    InstallerSession* session = nullptr;
    // The folder name the Browse button appends, and the default folder's
    // (the product's short name).
    std::string brandFolder;
    // Where the default install folder lives ("Program Files").
    std::string programsFolder;
    // Ends the process from the transition window (the session's end, the
    // log flushed, then leaving without static destructors). When empty
    // (tests), the window quits as after a direct start.
    std::function<void(int exitCode)> endProcess;
  };

  explicit InstallUIMainWnd(Setup setup);
  ~InstallUIMainWnd() override;

  // "<MAKER>_UI_Frame", the maker's private folder name in capitals.
  std::string GetWindowClassName() const override;
  std::string GetSkinFolder() override { return "skin\\"; }
  std::string GetSkinFile() override { return "InstallMainWnd.xml"; }
  void InitWindow() override;
  void Notify(const uikit::Notification& msg) override;
  void OnClick(const uikit::Notification& msg) override;
  uikit::LParam HandleMessage(unsigned msg, uikit::WParam wParam, uikit::LParam lParam) override;
  void OnSysCommand(uikit::WParam command, bool& handled) override;
  bool ResponseDefaultKeyEvent(uikit::Key key) override;

  // Asks a running install to stop and waits for the install thread.
  void EndInstallThread();
  // Whether the user (or the road's end) asked the program to leave.
  bool quitRequested() const { return quitRequested_; }
  // Whether the session's start-up (the configuration) has arrived.
  bool sessionStarted() const { return started_; }

  // For tests and the demo: the current language and pages.
  int languageIndex() const { return languageIndex_; }
  int closeMode() const { return closeMode_; }
  bool installRunning() const { return installThread_.joinable() && !runEnded_; }

  // The design's operations on the window.
  int StartInstall();
  void SetPanelHeight(bool useHeight, bool folded);
  void ApplyLanguage();
  void SelectLanguageItem(int wanted);
  int BrowseInstallFolder();
  bool UpdateDiskSpaceLabels(const std::string& folder);
  void RequestClose();
  void LaunchProduct();

 public:
  // IInstallView, on the GUI thread (through the adapter).
  int ShowMessage(MessageKind kind) override;
  std::string GetInstallFolder() override;
  void SetInstallFolder(const std::string& folder) override;
  void ShowInstallPage() override;
  void SetInstallProgress(int barValue, const std::string& labelText) override;
  IProgressReceiver* DownloadProgressReceiver() override { return this; }
  void ShowInstallFailure() override;
  void EnterFinishState(bool succeeded) override;
  void Restore() override;
  void SetAdviceUrl(const std::string& url) override { adviceUrl_ = url; }
  void OpenUrl(const std::string& url) override;
  // IProgressReceiver, on the GUI thread (coalesced by the adapter).
  void UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, std::string_view speedText,
                              std::string_view remainingText) override;

 private:
  // IGuiDispatcher for the adapter: the kit's post and invoke.
  void post(std::function<void()> task) override;
  bool invoke(std::function<void()> task) override;

  void sendEvent(const events::EventName& event, std::string_view label = {}, bool immediate = false);
  void onSessionStarted();
  void onInstallClicked();
  void onStartAppClicked();
  void onLicenceCheckboxClicked();
  void onPanelTrigger(mainwnd::PanelRule::Trigger trigger);
  void onAdviceLink();
  void onSelectChanged(const uikit::Notification& msg);
  void onSlideTick();
  void onRunEnded();
  // The Install button while it waits for the configuration: its text says
  // so and readers hear it busy; false puts it back.
  void showInstallWaiting(bool waiting);
  void onConfigurationWaitOver();
  void focusControl(std::string_view name);
  void downloadReset();
  void removeSetupFiles();
  void StartCarousel();
  void StopSlideTimer();
  void quit();
  // The skin's configuration labels are invisible controls of the window,
  // found by name (GUI thread).
  std::string labelText(std::string_view name);
  CMapLabelSource configurationLabels();
  std::string installPageText(std::string_view item) const;
  void setText(std::string_view control, const std::string& text);
  void setVisible(std::string_view control, bool visible);
  void showMainPage(mainwnd::MainPage page);
  void moveToPageSize();

  Setup setup_;
  InstallerSession& session_;
  std::unique_ptr<InstallViewAdapter> adapter_;

  // Window state.
  int languageIndex_ = 0;
  int closeMode_ = 2;
  bool retry_ = false;
  // The finish page shows a failure (Start reads "Try again").
  bool failed_ = false;
  int displaySeconds_ = 0;
  int slideCount_ = 0;
  int nextSlideIndex_ = 1;
  std::vector<uikit::Option*> slideDots_;
  std::unique_ptr<SlideCarousel> carousel_;
  std::string adviceUrl_;
  std::string defaultInstallFolder_;
  std::string progressTemplate_;
  std::string spaceNeedTemplate_;
  std::string spaceFreeTemplate_;
  float freeSpaceGiB_ = 0;
  mainwnd::PanelRule panel_;
  bool started_ = false;         // the session's start-up has finished
  bool installPending_ = false;  // Install was pressed before it had
  bool quitRequested_ = false;
  bool resetPending_ = false;  // a download reset asked while the run ended

  // Events sent before the session started, in order.
  struct PendingEvent {
    events::EventName event;
    std::string label;
    bool immediate;
  };
  std::vector<PendingEvent> pendingEvents_;

  // The install run: the thread, whether it has ended, what it left.
  std::thread installThread_;
  bool runEnded_ = true;
  std::mutex runMutex_;
  std::optional<CInstallRoad::Result> runResult_;  // under runMutex_
  std::shared_ptr<platform::ChildProcess> setupLeftRunning_;
  std::string setupFile_;  // of the last run, for the download reset
};
