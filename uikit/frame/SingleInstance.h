// "Only one installer window on the desktop": the first process of a name
// listens on a Unix socket in the user's runtime folder; a later start finds
// it, asks it to raise its window and is told to exit. Needs no D-Bus
// session. Peers of another user are refused (SO_PEERCRED), and the socket
// lives in a folder only the user can enter.
//
// Threads: acquire() and the destructor on the GUI thread; a listener thread
// of its own accepts requests and posts the raise to the GUI thread.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace uikit {

class SingleInstance {
 public:
  // `name` becomes part of a file name (letters, digits, '_', '-', '.').
  explicit SingleInstance(std::string name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  enum class Result { First, Raised, Error };
  // First: this process owns the name; `onRaise` runs on the GUI thread
  // (through UiApplication::post) whenever a later start asks. By default it
  // raises the window the user should see: an open box rather than its
  // owner, a shown window rather than a hidden one (WindowFrame::RaiseTopmost).
  // Call it before anything else happens: a later start then exits before
  // it opens a window or reaches a server.
  // Raised: another process owns it and was asked to raise its window.
  // Error: neither could be done (the caller may run alone).
  Result acquire(std::function<void()> onRaise = defaultRaise);
  const std::string& socketPath() const { return path_; }

 private:
  static void defaultRaise();
  void listen();

  std::string name_;
  std::string folder_;
  std::string path_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  std::function<void()> onRaise_;
  std::thread listener_;
};

}  // namespace uikit
