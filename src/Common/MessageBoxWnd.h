// The installer's own message box: one message kind in the current
// language, modal over the main window. Whatever a button has to cause, the
// box does itself: it posts the quit request or the download-reset request
// to its parent (the main window), or only closes.
//
// Threads: GUI thread only. A worker that needs a box asks the GUI thread
// to show it and waits (InstallViewAdapter), so the box, its loop and its
// buttons always run on the GUI thread.
#pragma once

#include <string>

#include "install/MessageKind.h"
#include "uikit/frame/WindowFrame.h"

class MessageBoxWnd final : public uikit::WindowFrame {
 public:
  // Requests the box posts to its parent.
  static constexpr unsigned kQuitRequest = uikit::WM_USER + 3;
  static constexpr unsigned kDownloadResetRequest = uikit::WM_USER + 4;

  // `detail` takes the place of "%s" in the description (the proxy's name
  // for kProxyAuth).
  MessageBoxWnd(MessageKind kind, int languageIndex, std::string detail = {});

  // Shows the box over `parent` (restored first when minimised), centred,
  // with focus, and runs it modally. Returns 1 for the yes button, 2 for no
  // or close. The object deletes itself when the box has closed.
  int Show(uikit::WindowFrame* parent);

  std::string GetWindowClassName() const override { return "MESSAGEBOX_UI_Frame"; }
  std::string GetSkinFolder() override { return "skin\\"; }
  std::string GetSkinFile() override;
  void InitWindow() override;
  void OnClick(const uikit::Notification& msg) override;

 private:
  void fillTexts();
  void postToParent(unsigned message);

  MessageKind kind_;
  int languageIndex_;
  std::string detail_;
  uikit::WindowId parent_ = 0;
};
