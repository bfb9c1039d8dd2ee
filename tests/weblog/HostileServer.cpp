/*
 * The constructor prepares any encoded body, binds a loopback port and starts the accepting
 * thread, which gives each connection a thread of its own. That thread reads one request up to its
 * blank line, records it, answers in the configured mode and closes the socket. The stop flag and
 * the last request are shared under one mutex, while the two counters are atomic. The accept and
 * read loops poll in 100 ms steps and call pause(0) between them, which is how they notice the
 * destructor.
 */
#include "HostileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <stdexcept>

namespace qmtest {
namespace {

// The text, then `zeros` zero bytes, as one gzip member.
std::string gzipped(const std::string& plain, std::size_t zeros) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out;
  char buffer[64 * 1024];
  const std::string block(1 << 20, '\0');
  const auto feed = [&](const char* data, std::size_t size, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(size);
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      // A full buffer may mean that deflate holds more output, so the loop runs again until some
      // room is left over.
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  };
  feed(plain.data(), plain.size(), Z_NO_FLUSH);
  // Zeros go in by blocks of at most 1 MiB, so 2.5 MiB takes three rounds (1, 1 and 0.5) and the
  // uncompressed text is never held whole.
  for (std::size_t left = zeros; left > 0;) {
    const std::size_t n = std::min(left, block.size());
    feed(block.data(), n, Z_NO_FLUSH);
    left -= n;
  }
  // Flushes what deflate still holds and writes the gzip trailer; without it the member would be
  // cut short.
  feed(nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  return out;
}

bool sendAll(int fd, const std::string& bytes) {
  // A client that hung up must give false here, not a SIGPIPE that would end the test process.
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

}  // namespace

HostileServer::HostileServer(Options options) : options_(std::move(options)) {
  if (options_.mode == Mode::Encoded) {
    encodedBody_ = options_.encoding == "gzip" ? gzipped(options_.plain, options_.zeros)
                                               : options_.plain + std::string(options_.zeros, '\0');
  }
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still 0, so bind picks a free one and getsockname writes it back into address.
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(listenFd_, 16) != 0) {
    if (listenFd_ >= 0) ::close(listenFd_);
    throw std::runtime_error("HostileServer: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

HostileServer::~HostileServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // The acceptor is the only thread that adds to connections_, so once it has ended the vector can
  // be walked without the lock.
  acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
  ::close(listenFd_);
}

std::string HostileServer::lastRequest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastRequest_;
}

bool HostileServer::pause(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate is tested before any waiting, so pause(0) is a plain check of the flag.
  wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopping_; });
  return !stopping_;
}

void HostileServer::acceptLoop() {
  // Bounded: a test that forgets the server ends it within minutes anyway.
  for (int i = 0; i < 3000 && pause(0); ++i) {
    pollfd ready{listenFd_, POLLIN, 0};
    if (::poll(&ready, 1, 100) != 1) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++open_;
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

void HostileServer::serve(int fd) {
  std::string request;
  char buffer[4096];
  for (int i = 0; i < 50 && request.find("\r\n\r\n") == std::string::npos && pause(0); ++i) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 100) != 1) continue;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  if (request.find("\r\n\r\n") != std::string::npos) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Stored before the counter rises, so a test that has seen the new count finds this request
      // or a later one.
      lastRequest_ = request.substr(0, request.find("\r\n\r\n"));
    }
    ++requests_;
    switch (options_.mode) {
      case Mode::Trickle:
        if (sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\n")) {
          // At 100 ms a byte the promised 100000 bytes would take about 10000 s; a failed send or
          // the destructor ends the loop sooner.
          for (int i = 0; i < 100000 && pause(options_.intervalMs) && sendAll(fd, "x"); ++i) {
          }
        }
        break;
      case Mode::Slowloris:
        if (sendAll(fd, "HTTP/1.1 200 OK\r\n")) {
          for (int i = 0;
               i < 100000 && pause(options_.intervalMs) && sendAll(fd, "X-Line-" + std::to_string(i) + ": 1\r\n");
               ++i) {
          }
        }
        break;
      case Mode::Silent:
        // Until the client hangs up or the server goes.
        for (int i = 0; i < 6000 && pause(0); ++i) {
          pollfd closed{fd, POLLIN, 0};
          // Readable with nothing to receive means the client closed; bytes that do arrive are
          // dropped.
          if (::poll(&closed, 1, 100) == 1 && ::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
        }
        break;
      case Mode::Encoded:
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" + options_.encodingHeader + ": " +
                        options_.encoding + "\r\n" +
                        (options_.encodingHeader == "Content-Encoding"
                             ? "Content-Length: " + std::to_string(encodedBody_.size()) + "\r\n"
                             : std::string()) +
                        "Connection: close\r\n\r\n");
        sendAll(fd, encodedBody_);
        break;
    }
  }
  ::close(fd);
  --open_;
}

}  // namespace qmtest
