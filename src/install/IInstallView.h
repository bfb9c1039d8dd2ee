// What the install workflow needs from whoever shows it: the main window,
// or the terminal front end. The workflow never touches a window itself,
// and it asks the view nothing back but the answer of a message box and
// the install folder the checks settle on: what a run needs to know comes in
// its RoadInputs.
//
// Every operation is pure, so a view that forgets one does not compile.
//
// Threads: the pre-install checks call it on the front end's thread; the
// install thread calls it on its own thread. An implementation that owns
// windows posts the work to its GUI thread (InstallViewAdapter.h) and, for
// ShowMessage, waits there for the answer.
#pragma once

#include <string>

#include "install/MessageKind.h"

class IProgressReceiver;

class IInstallView {
 public:
  virtual ~IInstallView() = default;

  // Shows the message box of a kind and blocks until it is answered;
  // returns the answer (1 yes, 0 no or closed).
  virtual int ShowMessage(MessageKind kind) = 0;

  // The install folder as the user chose it, with the product's folder name
  // appended (see InstallFolder.h). Asked by the checks before the install.
  virtual std::string GetInstallFolder() = 0;
  // Makes folder the chosen install folder and shows it.
  virtual void SetInstallFolder(const std::string& folder) = 0;

  // Switches to the running page (the finish page prepared behind it) and
  // enables the close button.
  virtual void ShowInstallPage() = 0;

  // The progress bar value (0..100) and the label text beside it.
  virtual void SetInstallProgress(int barValue, const std::string& labelText) = 0;
  // Where the download engine reports bytes and speed; nullptr for none.
  virtual IProgressReceiver* DownloadProgressReceiver() = 0;
  // The failure page: "finish_label", the retry and advice links, the
  // warning picture, the "Try again" button.
  virtual void ShowInstallFailure() = 0;
  // The end of a run: product language written (on success), close button
  // enabled, slides stopped, first tab selected, close mode 1.
  virtual void EnterFinishState(bool succeeded) = 0;
  // Shows, resizes and centres the window again.
  virtual void Restore() = 0;
  // The address the failure page's advice link opens.
  virtual void SetAdviceUrl(const std::string& url) = 0;
  // Opens an address in the user's browser.
  virtual void OpenUrl(const std::string& url) = 0;
};
