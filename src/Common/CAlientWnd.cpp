#include "CAlientWnd.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "ControlNames.h"
#include "language/LanguageText.h"
#include "platform/Pause.h"
#include "platform/Text.h"
#include "system/ProgramLaunch.h"

CAlientWnd::CAlientWnd(std::string programPath, std::string_view version, std::string title, int displaySeconds,
                       int languageIndex, IEventSink& events, EndProcess endProcess)
    : programPath_(std::move(programPath)),
      version_(CutVersion(version)),
      title_(std::move(title)),
      displaySeconds_(ClampDisplaySeconds(displaySeconds)),
      languageIndex_(languageIndex),
      events_(events),
      endProcess_(std::move(endProcess)) {}

CAlientWnd::~CAlientWnd() {
  if (worker_.joinable()) {
    worker_.request_stop();
    worker_.join();
  }
}

int CAlientWnd::ClampDisplaySeconds(long long seconds) {
  // Clamping comes before the narrowing, so 5000000000 gives 60 rather than a wrapped number.
  return static_cast<int>(std::clamp<long long>(seconds, 0, kMaxDisplaySeconds));
}

std::string CAlientWnd::CutVersion(std::string_view version) {
  std::size_t at = std::string_view::npos;
  for (int dots = 0; dots < 3; ++dots) {
    at = version.find('.', at == std::string_view::npos ? 0 : at + 1);
    // With fewer than three dots the version is kept whole, as in "1.2".
    if (at == std::string_view::npos) return std::string(version);
  }
  return std::string(version.substr(0, at));
}

int CAlientWnd::ShowTransition() {
  // Copied because the failure branch deletes this object before making the call.
  EndProcess endProcess = endProcess_;
  if (!Create(nullptr, title_, 0, 0, 600, 400)) {
    // Nothing to show; the installer still has to end.
    delete this;
    if (endProcess) endProcess(0);
    return -1;
  }
  CenterWindow();
  // `this` is gone once the modal loop returns.
  return ShowModal();
}

void CAlientWnd::InitWindow() {
  foreImage_ = Find(controls::kForeImage);
  FindOptional(controls::kClosebtn);
  FindOptional(controls::kMinbtn);
  SetTimer(kFrameTimerId, kFramePeriodMs);
  const uikit::WindowId id = GetId();
  try {
    worker_ = std::jthread([this, id](const std::stop_token& stop) {
      work(stop);
      uikit::WindowFrame::PostMessageTo(id, kEndMessage);
    });
  } catch (const std::system_error&) {
    // No thread: end as the worker would have, without the display time.
    PostMessage(kEndMessage);
  }
}

void CAlientWnd::work(const std::stop_token& stop) {
  if (FuntionImpl::StartTargetMainExe(programPath_, events_) == 0) {
    // The card stays while the product comes up.
    platform::pause(std::chrono::seconds(displaySeconds_), stop);
  } else {
    uikit::WindowFrame::MessageBox(
        0, language::LoadLanguageText("message_page", "ClickShortcutToLaunchText", languageIndex_), "");
  }
}

void CAlientWnd::OnClick(const uikit::Notification& msg) {
  if (!msg.sender) return;
  if (msg.sender->name() == controls::kClosebtn.name) {
    Close(uikit::IDCANCEL);
  } else if (msg.sender->name() == controls::kMinbtn.name) {
    Minimize();
  }
}

uikit::LParam CAlientWnd::HandleMessage(unsigned msg, uikit::WParam wParam, uikit::LParam lParam) {
  if (msg == uikit::WM_TIMER && wParam == kFrameTimerId) {
    nextFrame();
  } else if (msg == kEndMessage) {
    end();
    return 0;
  } else if (msg == uikit::WM_CLOSE) {
    worker_.request_stop();
    // The close message is not passed on, so the window stays until the worker has posted the end
    // message.
    return 0;
  }
  return WindowFrame::HandleMessage(msg, wParam, lParam);
}

void CAlientWnd::OnSysCommand(uikit::WParam command, bool& handled) {
  if (command == uikit::SC_CLOSE) {
    handled = true;
    worker_.request_stop();
    return;
  }
  WindowFrame::OnSysCommand(command, handled);
}

bool CAlientWnd::ResponseDefaultKeyEvent(uikit::Key key) {
  if (key == uikit::Key::Escape) {
    worker_.request_stop();
    return true;
  }
  return WindowFrame::ResponseDefaultKeyEvent(key);
}

void CAlientWnd::nextFrame() {
  if (!foreImage_) return;
  foreImage_->setBkImage(platform::formatText("skin/gif/bg%02d.png", frameCounter_ % kFrameImages));
  frameCounter_ = (frameCounter_ + 1) % kFrameImages;
}

void CAlientWnd::end() {
  if (ended_) return;
  ended_ = true;
  // The worker posted this as its last act: it is finishing, and no thread
  // of ours may outlive the call below.
  if (worker_.joinable()) worker_.join();
  KillTimer(kFrameTimerId);
  // Gone from the screen before the process's end waits for anything.
  ShowWindow(false, false);
  if (endProcess_) endProcess_(0);
  // Only reached when endProcess returned (tests): close like any window.
  Close(uikit::IDOK);
}
