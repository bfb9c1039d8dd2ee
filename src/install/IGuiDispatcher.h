// How work reaches a front end's GUI thread: the window kit's post and
// invoke, behind an interface so the install workflow needs no kit.
//
// Threads: both from any thread. post() returns at once; the task runs
// later on the GUI thread, or never when the GUI has gone. invoke() runs
// the task on the GUI thread and returns when it has run, or at once without
// running it when there is no GUI to run it (it never waits for ever).
#pragma once

#include <functional>

class IGuiDispatcher {
 public:
  virtual ~IGuiDispatcher() = default;
  virtual void post(std::function<void()> task) = 0;
  // True when the task ran.
  virtual bool invoke(std::function<void()> task) = 0;
};
