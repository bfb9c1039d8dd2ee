// The message kinds of the installer's message box, by the numbers the box
// has always known them by (never renumber one), and what each shows: its
// icon and the items of the language file's "message_page" it takes its
// texts from. The window's message box and the terminal view both read this
// table. Constant data; any thread.
#pragma once

#include <string_view>

enum class MessageKind : int {
  kReplace = 0,             // not raised
  kLayoutDefault = 1,       // not raised: the layout as it is
  kCancel = 2,              // the close button's question
  kAppExist = 3,            // the product is running
  kPathError = 4,           // the install folder cannot be made
  kNetFrame = 5,            // not raised: the second layout's fixed notice
  kInstallRunTimeOut = 6,   // the setup did not finish in time
  kMd5Fail = 7,             // the MD5 or the signature check failed
  kUrlFail = 8,             // download failure
  kInternetFail = 9,        // no connection
  kInternetTimeout = 10,    // the download stalled, or the CDN was refused
  kNoEnoughSpace = 11,      // too little free space
  kClickShortcut = 12,      // not raised
  kProxyAuth = 13,          // the download failed and the proxy answers 407; its text names the proxy ("%s")
  kDownloadBusy = 14,       // another installer run holds the download folder
  kSetupStillRunning = 15,  // Try again while the last attempt's setup still runs
  // A new kind takes the next number, becomes kLast and gets its row in
  // MessageKind.cpp (the build checks both).
  kLast = kSetupStillRunning,
};

constexpr int toInt(MessageKind kind) {
  return static_cast<int>(kind);
}

struct MessageTexts {
  std::string_view icon;         // image of the skin package; empty: the layout's own
  std::string_view description;  // "message_page" items; empty: an empty text
  std::string_view question;
  std::string_view yes;
  std::string_view no;
  bool noHidden = false;
};

// The icon and text items of a kind; a kind outside 0..kLast (and kinds 1 and 5,
// which keep their layout) gives empty items with both buttons.
MessageTexts messageTexts(MessageKind kind);
