// What the install workflow needs from whoever shows it: the main window,
// or the terminal front end. The workflow never touches a window itself.
//
// Threads: the pre-install checks call it on the GUI thread; the install
// thread calls it on its own thread. An implementation that owns windows
// posts the work to its GUI thread and, for ShowMessage, waits there for
// the answer.
#pragma once

#include <string>

class IProgressReceiver;

class IInstallView {
 public:
  virtual ~IInstallView() = default;

  // Shows the message box of a message kind (MessageKind.h) and blocks until
  // it is answered; returns the answer (1 yes, 0 no or closed).
  virtual int ShowMessage(int kind) = 0;

  // The install folder as the user chose it, with the product's folder name
  // appended (see InstallFolder.h).
  virtual std::string GetInstallFolder() = 0;
  // Makes folder the chosen install folder and shows it.
  virtual void SetInstallFolder(const std::string& folder) = 0;

  // Switches to the running page (the finish page prepared behind it) and
  // enables the close button.
  virtual void ShowInstallPage() = 0;

  // What the install road needs besides. Views that only run the checks
  // (tests of the checks) keep these defaults.

  // The current language's "install_label" text: one printf-style number
  // conversion, such as "%0.f%%".
  virtual std::string InstallLabelTemplate() { return "%0.f%%"; }
  // The progress bar value (0..100) and the label text beside it.
  virtual void SetInstallProgress(int /*barValue*/, const std::string& /*labelText*/) {}
  // Where the download engine reports bytes and speed; nullptr for none.
  virtual IProgressReceiver* DownloadProgressReceiver() { return nullptr; }
  // The failure page: "finish_label", the retry and advice links, the
  // warning picture, the "Try again" button.
  virtual void ShowInstallFailure() {}
  // The end of a run: product language written (on success), close button
  // enabled, slides stopped, first tab selected, close mode 1.
  virtual void EnterFinishState(bool /*succeeded*/) {}
  // Shows, resizes and centres the window again.
  virtual void Restore() {}
  // The address the failure page's advice link opens.
  virtual void SetAdviceUrl(const std::string& /*url*/) {}
  // 0..15, the language table's order.
  virtual int LanguageIndex() { return 0; }
  // True when this run started from "Try again".
  virtual bool IsRetry() { return false; }
  // Text of a control of the main layout ("product_url_english"...); empty
  // when there is no such control.
  virtual std::string LabelText(const std::string& /*controlName*/) { return {}; }
  // Opens an address in the user's browser.
  virtual void OpenUrl(const std::string& /*url*/) {}
};
