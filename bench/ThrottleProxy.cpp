// qm-throttle-proxy LISTEN_PORT UPSTREAM_PORT BYTES_PER_SECOND
//
// A TCP proxy on 127.0.0.1 that holds every connection's server-to-client
// stream to a fixed rate for the connection's whole life, like a CDN that
// throttles each connection (nginx's limit_rate lets every new request start
// at full speed, so short ranged requests escape it). Runs until killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

int connectUpstream(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void relay(int client, int upstreamPort, double rate) {
  const int server = connectUpstream(upstreamPort);
  if (server < 0) {
    ::close(client);
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  double sent = 0;
  char buf[16384];
  pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, 30000) <= 0) break;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0 || !sendAll(server, buf, static_cast<std::size_t>(n))) break;
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      // Small slices keep the stream smooth at the set rate.
      const std::size_t slice = std::min(sizeof buf, static_cast<std::size_t>(rate / 50) + 1);
      const ssize_t n = ::recv(server, buf, slice, 0);
      if (n <= 0) break;
      sent += static_cast<double>(n);
      const auto due = start + std::chrono::duration<double>(sent / rate);
      std::this_thread::sleep_until(due);
      if (!sendAll(client, buf, static_cast<std::size_t>(n))) break;
    }
  }
  ::close(server);
  ::close(client);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    // Standard error is the only place to tell; the exit code tells it too.
    (void)std::fprintf(stderr, "usage: qm-throttle-proxy LISTEN_PORT UPSTREAM_PORT BYTES_PER_SECOND\n");
    return 64;
  }
  const int listenPort = std::atoi(argv[1]);
  const int upstreamPort = std::atoi(argv[2]);
  const double rate = std::atof(argv[3]);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(listenPort));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 128) != 0) {
    std::perror("listen");
    return 1;
  }
  for (;;) {
    const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::thread(relay, client, upstreamPort, rate).detach();
  }
}
