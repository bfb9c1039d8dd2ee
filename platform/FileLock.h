// One holder at a time for a file path, across processes: an exclusive lock
// on an open lock file (flock), so it is let go when the holder ends,
// however it ends (a crash or a kill leaves no stale lock behind). The lock
// file is opened without following a link, with mode 0600, in a folder the
// caller owns; the holder writes its process id into it, for the message of
// the one that is turned away.
//
// Threads: one object per holder. Two objects for the same path exclude each
// other also within one process. The object is not shared between threads.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

class FileLock {
 public:
  enum class State {
    Held,    // ours until the object goes
    Busy,    // another holder has it
    Failed,  // the lock file could not be made or opened (a link, a full disk...)
  };

  // Tries once, without waiting.
  explicit FileLock(std::string path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }
  // Busy: the process id the holder wrote, 0 when it cannot be read.
  pid_t holder() const { return holder_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  State state_ = State::Failed;
  pid_t holder_ = 0;
};

}  // namespace platform
