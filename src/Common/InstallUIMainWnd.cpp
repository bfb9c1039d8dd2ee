#include "InstallUIMainWnd.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "CAlientWnd.h"
#include "ControlNames.h"
#include "MessageBoxWnd.h"
#include "ProductLanguage.h"
#include "ReaderNames.h"
#include "SlideCarousel.h"
#include "brand/Brand.h"
#include "config/CConfigure.h"
#include "config/ILabelSource.h"
#include "config/SkinLabels.h"
#include "events/IEventSink.h"
#include "install/InstallFolder.h"
#include "install/InstallViewAdapter.h"
#include "install/RoadText.h"
#include "language/LanguageTable.h"
#include "language/LanguageText.h"
#include "log/Log.h"
#include "platform/CurlDefaults.h"
#include "platform/DiskSpace.h"
#include "platform/Locale.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/UrlOpener.h"
#include "system/NetFrameCheck.h"
#include "system/ProgramLaunch.h"
#include "uikit/controls/Combo.h"
#include "uikit/controls/Option.h"
#include "uikit/controls/Progress.h"
#include "uikit/core/Container.h"
#include "uikit/core/TabLayout.h"
#include "uikit/frame/UiApplication.h"

InstallUIMainWnd::InstallUIMainWnd(Setup setup) : setup_(std::move(setup)), session_(*setup_.session) {
  adapter_ =
      std::make_unique<InstallViewAdapter>(static_cast<IInstallView&>(*this), static_cast<IGuiDispatcher&>(*this));
  BindNotify("headerclick", [](const uikit::Notification&) {});
  BindNotify("itemselect", [this](const uikit::Notification& msg) {
    if (msg.sender && msg.sender->name() == controls::kLanguageCombox.name) {
      if (auto* list = dynamic_cast<uikit::Combo*>(msg.sender))
        languageIndex_ = std::clamp(list->selectedIndex(), 0, language::kCount - 1);
      ApplyLanguage();
    }
  });
  BindNotify("selectchanged", [this](const uikit::Notification& msg) { onSelectChanged(msg); });
}

InstallUIMainWnd::~InstallUIMainWnd() {
  EndInstallThread();
}

std::string InstallUIMainWnd::GetWindowClassName() const {
  std::string name = brand::kPrivateFolder;
  // toupper is undefined for negative values, hence the step through unsigned char.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name + "_UI_Frame";
}

// ---------------------------------------------------------------- start-up

void InstallUIMainWnd::InitWindow() {
  retry_ = false;
  // Disabled texts are white: on the greyed Install and Start images.
  core().attributes().disabledFontColor = 0xFFFFFFFFu;
  for (const controls::Named& name : controls::kFailurePageParts) setVisible(name, false);
  adviceUrl_.clear();
  for (int n = 1;; ++n) {
    auto* dot = FindOptional<uikit::Option>(std::string(controls::kSlideDotPrefix) + std::to_string(n));
    if (!dot) break;
    slideDots_.push_back(dot);
  }
  CMapLabelSource labels = configurationLabels();
  const StartupLabels ids = readStartupLabels(labels);
  session_.setLabels(std::move(labels));
  displaySeconds_ = CAlientWnd::ClampDisplaySeconds(ids.gifDuration);

  // The configuration is loaded on the session's thread; the window is up
  // meanwhile, and says when it has arrived.
  const uikit::ScreenFacts screen = GetScreenFacts();
  session_.setScreen(InstallerSession::Screen{screen.width, screen.height, static_cast<double>(screen.scale)});
  const uikit::WindowId self = GetId();
  session_.startAsync(
      [self](const InstallerSession::Startup&) { uikit::WindowFrame::PostMessageTo(self, kSessionStarted); });

  defaultInstallFolder_ = setup_.programsFolder;
  if (defaultInstallFolder_.empty() || defaultInstallFolder_.back() != '/') defaultInstallFolder_ += '/';
  defaultInstallFolder_ += setup_.brandFolder;
  setText(controls::kInstallFilePathEdit, defaultInstallFolder_);
  SetIcon("skin/logo.png");

  // The language the user reads: from the interface language, at once (the
  // "Country" event goes with the session's start-up).
  const int detected = language::countryFor(platform::userDefaultUiLanguage()).languageIndex;
  SelectLanguageItem(detected);
  ApplyLanguage();
  SetPanelHeight(true, true);
  // The keyboard starts where the user is expected to go.
  focusControl(controls::kInstallBtn);
}

void InstallUIMainWnd::onSessionStarted() {
  if (started_) return;
  started_ = true;
  KillTimer(kConfigurationWaitTimer);
  IEventSink& events = session_.events();
  for (const PendingEvent& e : pendingEvents_) events.SendEvent(e.event.category, e.event.action, e.label, e.immediate);
  pendingEvents_.clear();
  if (installPending_) {
    installPending_ = false;
    showInstallWaiting(false);
    // The Install pressed meanwhile goes on, unless the licence was
    // declined since.
    auto* licence = Find<uikit::Option>(controls::kLicenseCheckbox);
    const bool agreed = licence == nullptr || licence->isSelected();
    if (auto* install = Find(controls::kInstallBtn)) install->setEnabled(agreed);
    if (agreed) onInstallClicked();
  }
}

void InstallUIMainWnd::sendEvent(const events::EventName& event, std::string_view label, bool immediate) {
  if (!started_) {
    // The label is copied because the view may not live until the session is up. The queue has no
    // lock, so events are to be sent from the GUI thread.
    pendingEvents_.push_back({event, std::string(label), immediate});
    return;
  }
  session_.events().SendEvent(event.category, event.action, label, immediate);
}

// ------------------------------------------------------------ notifications

void InstallUIMainWnd::Notify(const uikit::Notification& msg) {
  if (platform::iequalsAscii(msg.type, "link") && msg.sender) {
    const std::string& name = msg.sender->name();
    if (name == controls::kInstallSetting.name)
      onPanelTrigger(mainwnd::PanelRule::Trigger::SettingLink);
    else if (name == controls::kLicenseLink.name)
      onPanelTrigger(mainwnd::PanelRule::Trigger::LicenceLink);
    else if (name == controls::kTextFailAdvice.name)
      onAdviceLink();
  }
  WindowFrame::Notify(msg);
}

void InstallUIMainWnd::OnClick(const uikit::Notification& msg) {
  if (!msg.sender) return;
  const std::string& name = msg.sender->name();
  if (name == controls::kClosebtn.name || name == controls::kInstallClosebtn.name ||
      name == controls::kCancelBtn.name) {
    RequestClose();
  } else if (name == controls::kMinbtn.name) {
    sendEvent(events::kClickHide);
    Minimize();
  } else if (name == controls::kInstallMinbtn.name) {
    Minimize();
  } else if (name == controls::kStepLast.name) {
    StopSlideTimer();
    showMainPage(mainwnd::MainPage::kSettingsAndFinish);
  } else if (name == controls::kInstallBtn.name) {
    onInstallClicked();
  } else if (name == controls::kFinishBtn.name) {
    quit();
  } else if (name == controls::kBrowserBtn.name) {
    sendEvent(events::kClickBrowse);
    BrowseInstallFolder();
  } else if (name == controls::kLicenseCheckbox.name) {
    onLicenceCheckboxClicked();
  } else if (name == controls::kStartApp.name) {
    onStartAppClicked();
  } else if (name == controls::kInstallSetting.name) {
    onPanelTrigger(mainwnd::PanelRule::Trigger::SettingButton);
  }
}

uikit::LParam InstallUIMainWnd::HandleMessage(unsigned msg, uikit::WParam wParam, uikit::LParam lParam) {
  if (msg == uikit::WM_TIMER && carousel_ && carousel_->OnTimer(static_cast<unsigned>(wParam))) return 0;
  switch (msg) {
    case kLinkRefresh:
      setVisible(controls::kInstallSetting, true);
      setVisible(controls::kLicenseLink, true);
      break;
    case kRestore:
      Restore();
      break;
    case kQuitRequest:
      quit();
      break;
    case kDownloadReset:
      downloadReset();
      break;
    case kSessionStarted:
      onSessionStarted();
      break;
    case kRunEnded:
      onRunEnded();
      break;
    case uikit::WM_TIMER:
      if (wParam == kSlideTimer) onSlideTick();
      if (wParam == kConfigurationWaitTimer) onConfigurationWaitOver();
      break;
    default:
      break;
  }
  return WindowFrame::HandleMessage(msg, wParam, lParam);
}

void InstallUIMainWnd::OnSysCommand(uikit::WParam command, bool& handled) {
  if (command == uikit::SC_CLOSE) {
    // Alt+F4 and the window manager's close leave at once, in any state.
    quit();
    handled = true;
    return;
  }
  WindowFrame::OnSysCommand(command, handled);
}

bool InstallUIMainWnd::ResponseDefaultKeyEvent(uikit::Key key) {
  // Escape must never close the installer.
  return key == uikit::Key::Escape;
}

// ----------------------------------------------------------------- leaving

void InstallUIMainWnd::quit() {
  // Several paths end here, and one may follow another. The flag also keeps Restore and
  // ShowMessage from bringing up a window after the user has left.
  if (quitRequested_) return;
  quitRequested_ = true;
  // The window goes at once; the session's end ("Close", the log) follows
  // after the loop, with the install run asked to stop.
  ShowWindow(false, false);
  session_.requestStop();
  uikit::UiApplication::postQuitMessage(0);
}

void InstallUIMainWnd::RequestClose() {
  // Mode 1 is set by EnterFinishState: with nothing left to interrupt, the window closes without
  // asking.
  if (closeMode_ == 1) {
    sendEvent(events::kCloseInstallCompleteWindow);
    quit();
    return;
  }
  sendEvent(events::kCloseDownloadWindow);
  ShowMessage(MessageKind::kCancel);
}

void InstallUIMainWnd::EndInstallThread() {
  if (!installThread_.joinable()) return;
  // The stop is requested before the join, which would otherwise last as long as the whole
  // install.
  session_.requestStop();
  installThread_.join();
}

// ------------------------------------------------------------------ panel

void InstallUIMainWnd::SetPanelHeight(bool useHeight, bool folded) {
  // The window keeps its left, top and width.
  ResizeClient(mainwnd::kWidth, mainwnd::panelHeight(useHeight, folded));
}

void InstallUIMainWnd::onPanelTrigger(mainwnd::PanelRule::Trigger trigger) {
  auto* panel = Find<uikit::TabLayout>(controls::kSetLayout);
  if (!panel) return;
  const mainwnd::PanelRule::Action action = panel_.step(trigger, panel->selectedIndex());
  if (action.sendSettingEvent) sendEvent(events::kDownloadSetting);
  if (action.selectItem) panel->selectItem(*action.selectItem);
  SetPanelHeight(true, !action.open);
}

void InstallUIMainWnd::onLicenceCheckboxClicked() {
  auto* box = Find<uikit::Option>(controls::kLicenseCheckbox);
  if (!box) return;
  // The click arrives before the box changes: selected now means cleared next.
  const bool clearing = box->isSelected();
  if (clearing)
    sendEvent(events::kDisagreeTermsService);
  else
    sendEvent(events::kAgreeProxy);
  if (auto* install = Find(controls::kInstallBtn)) install->setEnabled(!clearing);
}

// ---------------------------------------------------------------- helpers

std::string InstallUIMainWnd::labelText(std::string_view name) {
  const uikit::Control* label = FindOptional(name);
  return label ? label->text() : std::string();
}

CMapLabelSource InstallUIMainWnd::configurationLabels() {
  CMapLabelSource labels;
  const auto* page = FindOptional<uikit::Container>(kConfigurationLabelsLayout);
  for (std::size_t i = 0; page && i < page->count(); ++i) {
    const uikit::Control* label = page->childAt(i);
    if (!label->name().empty() && !labels.labelText(label->name())) labels.set(label->name(), label->text());
  }
  return labels;
}

std::string InstallUIMainWnd::installPageText(std::string_view item) const {
  return language::LoadLanguageText("install_page", item, languageIndex_);
}

void InstallUIMainWnd::setText(std::string_view control, const std::string& text) {
  // A control the skin does not have is skipped silently.
  if (auto* c = Find(control)) c->setText(text);
}

void InstallUIMainWnd::setVisible(std::string_view control, bool visible) {
  if (auto* c = Find(control)) c->setVisible(visible);
}

void InstallUIMainWnd::showMainPage(mainwnd::MainPage page) {
  if (auto* tabs = Find<uikit::TabLayout>(controls::kMainTablayout)) tabs->selectItem(mainwnd::toInt(page));
}

void InstallUIMainWnd::moveToPageSize() {
  ResizeClient(mainwnd::kWidth, mainwnd::kFoldedHeight);
  CenterWindow();
}

void InstallUIMainWnd::post(std::function<void()> task) {
  uikit::UiApplication::post(std::move(task));
}

bool InstallUIMainWnd::invoke(std::function<void()> task) {
  // The task is captured by reference, so invokeOnGui must not return while it can still run.
  return uikit::UiApplication::invokeOnGui([&task] {
    task();
    return true;
  });
}

// --------------------------------------------------------------- languages

void InstallUIMainWnd::SelectLanguageItem(int wanted) {
  auto* list = Find<uikit::Combo>(controls::kLanguageCombox);
  std::vector<bool> visible;
  if (list)
    for (int i = 0; i < list->itemCount(); ++i) visible.push_back(list->itemAt(i) && list->itemAt(i)->isVisible());
  languageIndex_ = mainwnd::chooseLanguageItem(visible, wanted);
  // Selecting a new item sends "itemselect", which applies the language.
  if (list) list->selectItem(languageIndex_, true);
}

void InstallUIMainWnd::ApplyLanguage() {
  const language::Language& lang = language::at(languageIndex_);
  core().setLanguage(std::string(lang.fontLanguage));
  if (auto* licence = FindOptional(lang.licenceControl)) {
    setText(controls::kLicenseText, licence->text());
    sendEvent(events::kLanguageSetting, std::string(events::kChangeLanguageToPrefix) + std::string(lang.eventName));
    if (auto* layout = Find(controls::kLicenseTextLayout)) layout->setFixedHeight(lang.licenceHeight);
  }
  const std::vector<language::Item> items = language::LoadLanguagePage("install_page", languageIndex_);
  // A language file that cannot be read leaves the texts as they are.
  if (items.empty()) {
    QMLOG << " Language file not readable: " << lang.fileName;
    return;
  }
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->name == controls::kInstallLabel.name)
      progressTemplate_ = it->text;
    else if (it->name == controls::kSpaceNeed.name)
      spaceNeedTemplate_ = it->text;
    else if (it->name == controls::kSpaceFree.name)
      spaceFreeTemplate_ = it->text;
    if (auto* c = FindOptional(it->name)) c->setText(it->text);
  }
  setVisible(controls::kLicenseLink, false);
  setVisible(controls::kInstallSetting, false);
  setText(controls::kSpaceFree, road::formatLabel(spaceFreeTemplate_, freeSpaceGiB_));
  setText(controls::kSpaceNeed, mainwnd::fillTextTemplate(spaceNeedTemplate_, labelText("ProductSize")));
  if (installPending_) showInstallWaiting(true);
  mainwnd::applyReaderNames(*this, languageIndex_);
  PostMessage(kLinkRefresh);
}

void InstallUIMainWnd::focusControl(std::string_view name) {
  if (auto* c = FindOptional(name)) core().setFocus(c);
}

// ------------------------------------------------------------ install folder

int InstallUIMainWnd::BrowseInstallFolder() {
  auto* edit = Find(controls::kInstallFilePathEdit);
  const std::optional<std::string> picked = BrowseForFolder(edit ? edit->text() : std::string());
  if (!picked) return -1;
  UpdateDiskSpaceLabels(*picked);
  const std::string folder = mainwnd::browsedFolder(*picked, setup_.brandFolder);
  sendEvent(events::kDownloadPath);
  if (edit) edit->setText(folder);
  return 0;
}

bool InstallUIMainWnd::UpdateDiskSpaceLabels(const std::string& folder) {
  const std::optional<std::uint64_t> bytes = platform::availableDiskBytes(folder);
  if (bytes) {
    freeSpaceGiB_ = static_cast<float>(static_cast<double>(*bytes) / 1024 / 1024 / 1024);
    setText(controls::kSpaceFree, road::formatLabel(spaceFreeTemplate_, freeSpaceGiB_));
  }
  setText(controls::kSpaceNeed, mainwnd::fillTextTemplate(spaceNeedTemplate_, labelText("ProductSize")));
  return bytes.has_value();
}

std::string InstallUIMainWnd::GetInstallFolder() {
  auto* edit = Find(controls::kInstallFilePathEdit);
  const std::string text = edit ? edit->text() : std::string();
  // A blank field names no folder: the checks refuse it (it must never
  // become the root folder).
  if (mainwnd::isBlankFolderText(text)) return {};
  return installFolderFor(text, started_ ? session_.configuration().Software_name : std::string());
}

void InstallUIMainWnd::SetInstallFolder(const std::string& folder) {
  setText(controls::kInstallFilePathEdit, folder);
}

// ----------------------------------------------------------------- install

void InstallUIMainWnd::onInstallClicked() {
  if (!started_) {
    // The configuration is on its way: Install goes on when it is there,
    // and waits no longer than the configuration may take.
    if (installPending_) return;
    installPending_ = true;
    showInstallWaiting(true);
    const std::chrono::milliseconds limit = mainwnd::configurationWaitLimit(
        kConfigurationServerAttempts, platform::settingMs(platform::settings::kTestWeblogRequestMs));
    SetTimer(kConfigurationWaitTimer, static_cast<unsigned>(std::max<std::int64_t>(1, limit.count())));
    return;
  }
  auto* consent = Find<uikit::Option>(controls::kAgreeImprovementCheckbox);
  auto* edit = Find(controls::kInstallFilePathEdit);
  const bool pathChanged = edit && edit->text() != defaultInstallFolder_;
  session_.installClicked(consent && consent->isSelected(), languageIndex_, pathChanged);
  StartInstall();
}

void InstallUIMainWnd::showInstallWaiting(bool waiting) {
  auto* install = Find(controls::kInstallBtn);
  if (!install) return;
  install->setEnabled(!waiting);
  install->setBusy(waiting);
  install->setText(installPageText(waiting ? "install_preparing" : "install_btn"));
}

void InstallUIMainWnd::onConfigurationWaitOver() {
  KillTimer(kConfigurationWaitTimer);
  if (started_ || !installPending_) return;
  QMLOG << " Install waited for the configuration in vain";
  installPending_ = false;
  showInstallWaiting(false);
  auto* licence = Find<uikit::Option>(controls::kLicenseCheckbox);
  if (auto* install = Find(controls::kInstallBtn)) install->setEnabled(licence == nullptr || licence->isSelected());
}

int InstallUIMainWnd::StartInstall() {
  if (!started_ || installRunning()) return -1;
  if (setupLeftRunning_) {
    if (setupLeftRunning_->wait(std::chrono::milliseconds(0)) == platform::ChildProcess::WaitResult::TimedOut) {
      // The last run's setup is still at work on the setup file.
      QMLOG << " Setup of the last run still running, pid: " << setupLeftRunning_->pid();
      ShowMessage(MessageKind::kSetupStillRunning);
      return -1;
    }
    setupLeftRunning_.reset();
  }
  if (installThread_.joinable()) installThread_.join();  // it has ended

  RoadInputs inputs;
  inputs.languageIndex = languageIndex_;
  inputs.retry = retry_;
  inputs.installLabelTemplate = progressTemplate_.empty() ? std::string("%0.f%%") : progressTemplate_;
  inputs.productPageUrl = session_.productPageUrl(languageIndex_);
  const CConfigure& config = session_.configuration();
  runEnded_ = false;
  const uikit::WindowId self = GetId();
  installThread_ = std::thread([this, self, inputs, &config]() mutable {
    CInstallRoad::Result result;
    result.outcome = CInstallRoad::Outcome::Stopped;
    if (session_.runChecks(*adapter_) && !session_.stopRequested()) {
      inputs.installFolder = adapter_->GetInstallFolder();
      result = session_.runRoad(*adapter_, inputs);
      if (result.outcome == CInstallRoad::Outcome::Installed)
        mainwnd::WriteProductLanguage(config.Downloader_id, config.Software_name, inputs.languageIndex);
    }
    {
      std::lock_guard lock(runMutex_);
      runResult_ = std::move(result);
    }
    uikit::WindowFrame::PostMessageTo(self, kRunEnded);
  });
  return 0;
}

void InstallUIMainWnd::onRunEnded() {
  std::optional<CInstallRoad::Result> result;
  {
    std::lock_guard lock(runMutex_);
    result = std::move(runResult_);
    // A moved-from optional still holds a value; without the reset a second message would take an
    // emptied result for a real one.
    runResult_.reset();
  }
  if (installThread_.joinable()) installThread_.join();
  // Set after the join, so a run counts as ended only when its thread is gone.
  runEnded_ = true;
  if (!result) return;
  // A run that names no setup file leaves the earlier name, so that file can still be removed.
  if (!result->setupFile.empty()) setupFile_ = result->setupFile;
  setupLeftRunning_ = result->setupLeftRunning;
  // A reset asked for during the run is carried out now that the thread no longer uses the files.
  if (resetPending_) {
    resetPending_ = false;
    removeSetupFiles();
  }
}

void InstallUIMainWnd::ShowInstallPage() {
  failed_ = false;
  showMainPage(mainwnd::MainPage::kInstalling);
  if (auto* page = Find<uikit::TabLayout>(controls::kPageLayout))
    page->selectItem(mainwnd::toInt(mainwnd::LowerPage::kFinish));
  if (auto* close = Find(controls::kClosebtn)) close->setEnabled(true);
  moveToPageSize();
  setText(controls::kInstallLabel, road::formatLabel(progressTemplate_, 0.0));
  for (const controls::Named& name : controls::kFailurePageParts) setVisible(name, false);
  setText(controls::kStartApp, installPageText("start_app"));
  if (auto* background = Find(controls::kBackgroudlayout)) background->setBkImage("skin/backgroud_complete.png");
  StartCarousel();
  focusControl(controls::kInstallMinbtn);
}

void InstallUIMainWnd::SetInstallProgress(int barValue, const std::string& labelText) {
  setText(controls::kInstallLabel, labelText);
  if (auto* bar = Find<uikit::Progress>(controls::kInstallProgress)) bar->setValue(std::clamp(barValue, 0, 100));
}

void InstallUIMainWnd::UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, std::string_view,
                                              std::string_view) {
  const float percent = mainwnd::downloadPercentage(downloaded, total, session_.configuration().Downloader_type);
  // The bar drops the fraction, so 42.7 stands at 42, while the label is formatted from the full
  // value.
  SetInstallProgress(static_cast<int>(percent), road::formatLabel(progressTemplate_, percent));
}

void InstallUIMainWnd::ShowInstallFailure() {
  failed_ = true;
  if (auto* label = FindOptional(controls::kFinishLabel)) label->setText("Install failed, please install again!");
  for (const controls::Named& name : controls::kFailurePageParts) setVisible(name, true);
  if (auto* start = Find(controls::kStartApp)) {
    start->setEnabled(true);
    start->setText(installPageText("retry_btn"));
  }
}

void InstallUIMainWnd::EnterFinishState(bool succeeded) {
  if (auto* close = Find(controls::kClosebtn)) close->setEnabled(true);
  StopSlideTimer();
  showMainPage(mainwnd::MainPage::kSettingsAndFinish);
  closeMode_ = 1;
  // The result reaches a reader with the focus: Start, described by the
  // success text, or Try again, described by the failure.
  if (auto* start = Find(controls::kStartApp)) {
    std::string result;
    if (succeeded) {
      result = installPageText("finish_label");
    } else if (auto* failure = FindOptional(controls::kTextFailRetry)) {
      result = language::withoutMarkup(failure->text());
    }
    start->setAccessibleDescription(result);
    core().setFocus(start);
  }
}

void InstallUIMainWnd::Restore() {
  // A late restore must not bring back the window that quit has hidden.
  if (quitRequested_) return;
  ShowWindow(true, true);
  moveToPageSize();
}

void InstallUIMainWnd::OpenUrl(const std::string& url) {
  platform::openWebAddress(url);
}

int InstallUIMainWnd::ShowMessage(MessageKind kind) {
  if (quitRequested_) return 0;
  const std::string detail = kind == MessageKind::kProxyAuth ? platform::refusingProxy() : std::string();
  auto* box = new MessageBoxWnd(kind, languageIndex_, detail);
  return box->Show(this) == uikit::IDOK ? 1 : 0;
}

void InstallUIMainWnd::downloadReset() {
  // Try again starts from zero after a failed check or a setup time-out. The
  // box asks while its run is still ending: the files go when it has ended.
  if (installRunning()) {
    // Removing the files now would pull them away from the run; onRunEnded does it instead.
    resetPending_ = true;
    return;
  }
  removeSetupFiles();
}

void InstallUIMainWnd::removeSetupFiles() {
  if (setupFile_.empty()) return;
  // The download's companion goes too: "/tmp/a.bin" takes "/tmp/a.bin.xml" with it. A file that
  // does not exist is passed over without a log line.
  for (const std::string& file : {setupFile_, setupFile_ + ".xml"}) {
    if (std::remove(file.c_str()) == 0) QMLOG << " Removed: " << file;
  }
}

void InstallUIMainWnd::onAdviceLink() {
  sendEvent(events::kClickInstallLink, mainwnd::funnelLabel(retry_));
  // Before the session has started, the address held by the window is the sole source; if that is
  // empty, the click opens nothing.
  const CConfigure* config = started_ ? &session_.configuration() : nullptr;
  const std::string address =
      config ? mainwnd::adviceAddress(adviceUrl_, config->DownloadUrls, config->Downloader_type) : adviceUrl_;
  if (address.empty()) return;
  QMLOG << " Open Advice Url: " << address;
  platform::openWebAddress(address);
}

// ----------------------------------------------------------- finish page

void InstallUIMainWnd::onStartAppClicked() {
  if (failed_) {
    sendEvent(events::kClickTryAgain, mainwnd::funnelLabel(retry_));
    retry_ = true;
    if (auto* bar = Find<uikit::Progress>(controls::kInstallProgress)) bar->setValue(0);
    StartInstall();
    return;
  }
  if (!started_) return;
  if (FuntionImpl::WillShowNetFrameCheck(GetInstallFolder())) displaySeconds_ = 0;
  sendEvent(events::kStart);
  sendEvent(events::kProgramLaunch, {}, displaySeconds_ == 0);
  LaunchProduct();
}

void InstallUIMainWnd::LaunchProduct() {
  const CConfigure& config = session_.configuration();
  // Only a program inside the install folder is started.
  const std::string program = FuntionImpl::productProgramPath(GetInstallFolder(), config);
  const std::string commandLine = "\"" + program + "\"";
  sendEvent(events::kStartWindow, std::to_string(displaySeconds_), displaySeconds_ == 0);
  if (displaySeconds_ != 0) {
    // The transition window starts the product, stays the display seconds
    // and ends the process itself.
    ShowWindow(false, false);
    auto* transition = new CAlientWnd(commandLine, config.Software_version, config.Software_name, displaySeconds_,
                                      languageIndex_, session_.events(), setup_.endProcess);
    transition->ShowTransition();
    quit();  // only when there is no process to end (tests)
    return;
  }
  // A program that is not there is started all the same: the failure is
  // logged and reported like any other ("StartWindowError").
  const int started = FuntionImpl::StartTargetMainExe(commandLine, session_.events());
  if (started == -1) {
    ShowWindow(false, false);
    uikit::WindowFrame::MessageBox(0, language::withoutMarkup(language::LoadLanguageText(
                                          "message_page", "ClickShortcutToLaunchText", languageIndex_)));
  }
  quit();
}

// ---------------------------------------------------------------- slides

void InstallUIMainWnd::StartCarousel() {
  // The install page is selected: the slide area has its place now.
  core().layoutIfNeeded();
  // On a retry this replaces the carousel of the previous run.
  carousel_ = std::make_unique<SlideCarousel>(*this);
  slideCount_ = carousel_->Start(languageIndex_, started_ ? session_.configuration().Software_id : 0);
  // Has to be set before the dot is selected, because onSelectChanged reads it as the slide to
  // move from.
  nextSlideIndex_ = 1;
  // Dot 1 asks for the transition 1 -> 1, which moves nothing; selecting it
  // starts the slide timer.
  if (!slideDots_.empty()) slideDots_.front()->setSelected(true, true);
  if (slideCount_ > 1) SetTimer(kSlideTimer, kSlideIntervalMs);
}

void InstallUIMainWnd::StopSlideTimer() {
  // The window's own timer and the carousel's are separate, so both have to be stopped.
  KillTimer(kSlideTimer);
  if (carousel_) carousel_->Stop();
}

void InstallUIMainWnd::onSelectChanged(const uikit::Notification& msg) {
  for (std::size_t k = 0; k < slideDots_.size() && k < 3; ++k) {
    if (msg.sender != slideDots_[k]) continue;
    // A dot that loses its selection reports a change too, and that must not move the slides.
    if (!slideDots_[k]->isSelected()) return;
    // Setting the timer again gives a slide picked by hand its full interval.
    SetTimer(kSlideTimer, kSlideIntervalMs);
    // Dots 1, 2 and 3 lead to slides 1, 2 and 0.
    const int to = static_cast<int>((k + 1) % 3);
    if (carousel_) carousel_->Transition(nextSlideIndex_, to, 50);
    nextSlideIndex_ = to;
    return;
  }
}

void InstallUIMainWnd::onSlideTick() {
  const int dot = mainwnd::dotForNextSlide(nextSlideIndex_, static_cast<int>(slideDots_.size()));
  if (dot >= 1 && dot <= static_cast<int>(slideDots_.size()))
    slideDots_[static_cast<std::size_t>(dot - 1)]->setSelected(true, true);
}
