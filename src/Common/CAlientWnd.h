// The transition window: a small transparent card ("transWnd.xml") with a
// looping ring animation over the product logo, shown while the installed
// product starts. Its worker starts the product, keeps the card up for the
// display seconds (or, when the product could not start, shows the plain
// box "ClickShortcutToLaunchText" and waits for it to be closed), then
// posts the end message; the end message ends the installer through the
// program's `endProcess`, which must send "CrashRate"/"Close" at once, stop
// the reporter, flush the log and leave the process (the session's finish()
// followed by std::_Exit does all of it) — never by returning into static
// destructors while threads still run.
//
// Asking the window to close (Escape, the system's close) does not leave a
// hidden installer behind: it cuts the display time short, and the process
// ends through the same end message.
//
// Threads: created, shown and handled on the GUI thread; the worker (started
// by InitWindow) only starts the program, waits, shows the system box
// (WindowFrame::MessageBox, which hands it to the GUI thread) and posts the
// end message by the window's id. The window object deletes itself after
// its final message and joins the worker first.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "uikit/frame/WindowFrame.h"

class IEventSink;

class CAlientWnd final : public uikit::WindowFrame {
 public:
  static constexpr unsigned kFrameTimerId = 1000;
  static constexpr unsigned kFramePeriodMs = 50;
  static constexpr int kFrameImages = 21;  // "skin/gif/bg00.png" .. "bg20.png"
  static constexpr unsigned kEndMessage = uikit::WM_USER + 2;
  static constexpr int kMaxDisplaySeconds = 60;

  using EndProcess = std::function<void(int exitCode)>;

  // `programPath` is the command line of the product (its path in double
  // quotes); `events` receives the launch failure event and must outlive
  // the process's end; `endProcess` is called once, on the GUI thread.
  CAlientWnd(std::string programPath, std::string_view version, std::string title, int displaySeconds,
             int languageIndex, IEventSink& events, EndProcess endProcess);
  ~CAlientWnd() override;

  // Creates the window (title = product name), centres it and runs it
  // modally. Returns only if `endProcess` returns (tests) or the window
  // could not be created (-1; `endProcess` then runs at once, so the
  // installer still ends).
  int ShowTransition();

  // Display seconds from the configuration held to 0..kMaxDisplaySeconds:
  // a negative or huge value must neither wait for weeks nor overflow.
  static int ClampDisplaySeconds(long long seconds);
  // The version up to its third "." ("10.2.3.456" -> "10.2.3").
  static std::string CutVersion(std::string_view version);

  const std::string& VersionText() const { return version_; }
  int DisplaySeconds() const { return displaySeconds_; }
  int FrameCounter() const { return frameCounter_; }

  // uikit::WindowFrame
  std::string GetWindowClassName() const override { return "CALIENTWND_UI_Frame"; }
  std::string GetSkinFolder() override { return "skin\\"; }
  std::string GetSkinFile() override { return "transWnd.xml"; }
  void InitWindow() override;
  void OnClick(const uikit::Notification& msg) override;
  uikit::LParam HandleMessage(unsigned msg, uikit::WParam wParam, uikit::LParam lParam) override;
  void OnSysCommand(uikit::WParam command, bool& handled) override;
  bool ResponseDefaultKeyEvent(uikit::Key key) override;

 private:
  void work(const std::stop_token& stop);
  void nextFrame();
  void end();

  std::string programPath_;
  std::string version_;
  std::string title_;
  int displaySeconds_;
  int languageIndex_;
  IEventSink& events_;
  EndProcess endProcess_;
  uikit::Control* foreImage_ = nullptr;
  int frameCounter_ = 0;
  bool ended_ = false;
  std::jthread worker_;
};
