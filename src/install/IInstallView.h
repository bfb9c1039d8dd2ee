// What the install workflow needs from whoever shows it: the main window,
// or the terminal front end. The workflow never touches a window itself.
//
// Threads: the pre-install checks call it on the GUI thread; the install
// thread calls it on its own thread. An implementation that owns windows
// posts the work to its GUI thread and, for ShowMessage, waits there for
// the answer.
#pragma once

#include <string>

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
};
