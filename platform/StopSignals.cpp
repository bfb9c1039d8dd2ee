/*
 * Turns SIGINT and SIGTERM into readable events: the constructor blocks them and opens a signalfd,
 * and a waiting thread polls it next to an eventfd that serves as the destructor's wake-up call.
 * The descriptors are set before the thread starts and closed after it is joined, so they need no
 * lock; the received signal is atomic because other threads read it.
 */
#include "platform/StopSignals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace platform {

StopSignals::StopSignals(std::function<void(int)> onStop) : onStop_(std::move(onStop)) {
  sigset_t stopSet;
  sigemptyset(&stopSet);
  sigaddset(&stopSet, SIGINT);
  sigaddset(&stopSet, SIGTERM);
  if (pthread_sigmask(SIG_BLOCK, &stopSet, nullptr) != 0) return;
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  const int fd = ::signalfd(-1, &stopSet, SFD_CLOEXEC);
  if (fd < 0 || wakeFd_ < 0) {
    if (fd >= 0) ::close(fd);
    // Without a reader a blocked signal would simply stay pending, so the default handling is
    // given back.
    pthread_sigmask(SIG_UNBLOCK, &stopSet, nullptr);
    return;
  }
  signalFd_ = fd;
  waiter_ = std::thread([this] { wait(); });
}

StopSignals::~StopSignals() {
  if (waiter_.joinable()) {
    const std::uint64_t one = 1;
    while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    waiter_.join();
  }
  if (signalFd_ >= 0) ::close(signalFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

int StopSignals::exitCode() const {
  const int signalNumber = received_.load();
  return signalNumber == 0 ? 0 : 128 + signalNumber;
}

void StopSignals::wait() {
  pollfd fds[2] = {{signalFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    signalfd_siginfo info{};
    if (::read(signalFd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
    const int signalNumber = static_cast<int>(info.ssi_signo);
    int none = 0;
    // The exchange succeeds only from 0: SIGINT followed by SIGTERM leaves 2 stored, though the
    // callback runs for both.
    received_.compare_exchange_strong(none, signalNumber);
    if (onStop_) onStop_(signalNumber);
  }
}

}  // namespace platform
