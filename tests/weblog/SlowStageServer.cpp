/*
 * Serves at most one client connection from a single thread, delaying each stage by its setting.
 * For a slow connect the constructor fills the accept queue with a connection of its own, the
 * blocker, and serve() later takes it out to let the client in. pause() both times the delays and
 * reports the stop flag, which the destructor sets under the mutex before it joins the thread.
 */
#include "SlowStageServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace qmtest {

SlowStageServer::SlowStageServer(Stages stages) : stages_(stages) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // A backlog of 0 holds one finished handshake: the blocker fills the
  // queue, and the kernel drops the next SYN until it is accepted.
  bool ready = listenFd_ >= 0 && ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
               ::listen(listenFd_, stages_.connectMs != 0 ? 0 : 8) == 0;
  port_ = ntohs(address.sin_port);
  if (ready && stages_.connectMs != 0) {
    blockerFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The kernel finishes this handshake without an accept, so connect returns while the blocker
    // stays in the queue.
    ready = blockerFd_ >= 0 && ::connect(blockerFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  if (!ready) {
    if (blockerFd_ >= 0) ::close(blockerFd_);
    if (listenFd_ >= 0) ::close(listenFd_);
    throw std::runtime_error("SlowStageServer: cannot listen on 127.0.0.1");
  }
  thread_ = std::thread([this] { serve(); });
}

SlowStageServer::~SlowStageServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  if (blockerFd_ >= 0) ::close(blockerFd_);
  ::close(listenFd_);
}

bool SlowStageServer::pause(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopping_; });
  return !stopping_;
}

void SlowStageServer::serve() {
  if (stages_.connectMs < 0) {
    pause(60000);  // until destroyed
    return;
  }
  if (stages_.connectMs > 0) {
    if (!pause(stages_.connectMs)) return;
    // The blocker connected first, so this accept gets it and not the client; the freed place lets
    // the client's next SYN through.
    const int blocker = ::accept(listenFd_, nullptr, nullptr);
    if (blocker >= 0) ::close(blocker);
  }
  // The client's connection, once its SYN got through; bounded by polling.
  int fd = -1;
  // Up to 100 polls of 100 ms give the client about 10 s to arrive.
  for (int i = 0; i < 100 && fd < 0; ++i) {
    pollfd ready{listenFd_, POLLIN, 0};
    if (::poll(&ready, 1, 100) == 1) fd = ::accept(listenFd_, nullptr, nullptr);
    if (!pause(0)) break;
  }
  if (fd < 0) return;
  std::string request;
  char buffer[4096];
  for (int i = 0; i < 50 && request.find("\r\n\r\n") == std::string::npos; ++i) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 100) != 1) continue;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\n";
  // With {300, 1000, 1500} the header leaves 1000 ms after the request was read and the body 1500
  // ms after that; a stop or a failed send skips the rest and goes straight to the close.
  if (pause(stages_.headerMs) && ::send(fd, header.data(), header.size(), MSG_NOSIGNAL) > 0 && pause(stages_.bodyMs)) {
    ::send(fd, kBody, 4, MSG_NOSIGNAL);
  }
  ::close(fd);
}

}  // namespace qmtest
