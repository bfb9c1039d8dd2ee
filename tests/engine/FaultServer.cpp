/*
 * Runs a loopback HTTP listener whose answers come from handlers registered by path. An accept
 * thread takes connections and either handles each itself or starts a thread for it; handling
 * reads one request head, records it, runs the handler and then notes how many bytes went out.
 * Handlers write through a connection object, directly or by way of the ready-made file answer
 * with its optional faults. One mutex guards the handlers, counts, request log and stall
 * generation, and a condition variable wakes stalled handlers on release or shutdown.
 */
#include "FaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace qmtest {

// Loops because the socket may take only part of the bytes. On false, sent_ still includes what
// went out before the failure. MSG_NOSIGNAL turns a write to a closed connection into an error
// return instead of a SIGPIPE that would end the test process.
bool FaultConnection::send(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
    sent_ += n;
  }
  return true;
}

void FaultConnection::limitSendBuffer(int bytes) {
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

bool FaultConnection::stopping() const {
  return server_.stopping_.load();
}

void FaultConnection::stall(int milliseconds) {
  std::unique_lock lock(server_.mutex_);
  // The generation is read under the lock, so a release ends just the stalls already waiting; one
  // that begins later sees the new number and waits its own time.
  const int generation = server_.stallGeneration_;
  server_.stopped_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this, generation] {
    return server_.stopping_.load() || server_.stallGeneration_ != generation;
  });
}

FaultServer::FaultServer(Serving serving) : serving_(serving) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port stays zero, so the kernel picks a free one; getsockname below reads it back for
  // url().
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int backlog = serving == Serving::kOneAtATime ? 5 : 64;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, backlog) != 0) {
    throw std::runtime_error("fault server cannot listen");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

FaultServer::~FaultServer() {
  {
    // Setting the flag under the mutex keeps a stall from checking it, missing the notify and then
    // sleeping out its full time.
    std::lock_guard lock(mutex_);
    stopping_.store(true);
  }
  stopped_.notify_all();
  // The acceptor must be joined first: it appends to connections_ without a lock, so the loop
  // below needs it finished.
  acceptor_.join();
  for (auto& t : connections_) t.join();
  ::close(listenFd_);
}

void FaultServer::releaseStalls() {
  {
    std::lock_guard lock(mutex_);
    ++stallGeneration_;
  }
  stopped_.notify_all();
}

void FaultServer::on(const std::string& path, FaultHandler handler) {
  std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

std::string FaultServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string FaultRequest::header(std::string_view name) const {
  // Starts at the first line break, which skips the request line.
  std::size_t at = head.find("\r\n");
  while (at != std::string::npos) {
    const std::size_t begin = at + 2;
    // Moves on before the line is tested, so each continue below goes to the next line. The last
    // line has no line break after it and runs to the end of head.
    at = head.find("\r\n", begin);
    const std::string_view line =
        std::string_view(head).substr(begin, at == std::string::npos ? std::string::npos : at - begin);
    const std::size_t colon = line.find(':');
    // Also skips a line without a colon, since npos equals no name's length.
    if (colon != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < colon && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(line[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    }
    if (!same) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    return std::string(value);
  }
  return {};
}

std::vector<FaultRequest> FaultServer::requests(const std::string& path) const {
  std::lock_guard lock(mutex_);
  if (path.empty()) return requests_;
  std::vector<FaultRequest> matching;
  for (const auto& r : requests_) {
    if (r.path == path) matching.push_back(r);
  }
  return matching;
}

int FaultServer::count(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

void FaultServer::acceptLoop() {
  while (!stopping_.load()) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 50 ms limit lets the loop notice stopping_ when no client connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    if (serving_ == Serving::kOneAtATime) {
      // Runs on the accept thread, so a stalling handler holds up all later connections.
      handle(fd);
    } else {
      connections_.emplace_back([this, fd] { handle(fd); });
    }
  }
}

void FaultServer::handle(int fd) {
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string head;
  char buf[4096];
  // Ends at the blank line, at the size limit, or when the client closes or sends nothing for five
  // seconds.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, static_cast<std::size_t>(n));
  }
  FaultRequest req;
  const std::size_t sp1 = head.find(' ');
  const std::size_t sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
  if (sp2 != std::string::npos) {
    req.method = head.substr(0, sp1);
    req.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::size_t range = head.find("\r\nRange: bytes=");
    if (range != std::string::npos) {
      // 15 is the length of the searched text, line break included. "bytes=100-199" gives 100 and
      // 199; "bytes=100-" leaves rangeTo at -1.
      const char* p = head.c_str() + range + 15;
      char* end = nullptr;
      req.rangeFrom = std::strtoll(p, &end, 10);
      if (*end == '-' && end[1] >= '0' && end[1] <= '9') req.rangeTo = std::strtoll(end + 1, nullptr, 10);
    }
    req.head = head.substr(0, head.find("\r\n\r\n"));
    req.ifRange = req.header("If-Range");
    FaultHandler handler;
    std::size_t index = 0;
    {
      std::lock_guard lock(mutex_);
      req.serial = ++counts_[req.path];
      // Kept as an index because other connections may grow the vector and move its elements while
      // the handler runs.
      index = requests_.size();
      requests_.push_back(req);
      auto it = handlers_.find(req.path);
      // Copied so that it runs without the mutex: stall() locks it too, and on() may replace the
      // entry meanwhile.
      if (it != handlers_.end()) handler = it->second;
    }
    FaultConnection conn(fd, *this);
    if (handler) {
      handler(req, conn);
    } else {
      conn.send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    std::lock_guard lock(mutex_);
    requests_[index].answered = conn.sent();
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

void FaultServer::serve(const std::string& content, const FaultRequest& req, FaultConnection& conn,
                        const ServeOptions& options) {
  const auto size = static_cast<std::int64_t>(content.size());
  std::int64_t from = 0;
  // The last byte, inclusive, as in a Range header. Empty content gives -1 and so a length of 0.
  std::int64_t to = size - 1;
  std::string status = "200 OK";
  std::string extra = options.extraHeaders;
  if (options.sendBuffer > 0) conn.limitSendBuffer(options.sendBuffer);
  if (req.rangeFrom >= 0) {
    if (req.rangeFrom >= size) {
      conn.send("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    from = req.rangeFrom;
    // With 1000 bytes, a request for 200-299 sends 100 bytes, and 900-5000 is cut to 900-999.
    if (req.rangeTo >= 0 && req.rangeTo < to) to = req.rangeTo;
    status = "206 Partial Content";
    extra +=
        "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(size) + "\r\n";
  }
  if (options.slowlorisMs > 0) {
    if (!conn.send("HTTP/1.1 " + status + "\r\n")) return;
    for (int line = 0;; ++line) {
      conn.stall(options.slowlorisMs);
      if (conn.stopping() || !conn.send("X-Slow-" + std::to_string(line) + ": " + std::to_string(line) + "\r\n")) {
        return;
      }
    }
  }
  const std::int64_t length = to - from + 1;
  std::string headers = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(length) +
                        "\r\nConnection: close\r\n" + extra + "\r\n";
  if (!conn.send(headers) || req.method == "HEAD") return;
  std::int64_t sendUpTo = length;
  // Content-Length above still states the full length, so the client can tell that the body was
  // cut short.
  if (options.dropAfter >= 0 && options.dropAfter < sendUpTo) sendUpTo = options.dropAfter;
  std::int64_t sent = 0;
  if (options.stallAfter >= 0 && options.stallAfter <= sendUpTo) {
    if (!conn.send(std::string_view(content).substr(static_cast<std::size_t>(from), options.stallAfter))) return;
    sent = options.stallAfter;
    conn.stall(options.stallMs);
  }
  if (options.trickleMs > 0) {
    while (sent < sendUpTo && !conn.stopping()) {
      const std::int64_t piece = std::min(options.trickleBytes, sendUpTo - sent);
      if (!conn.send(std::string_view(content).substr(static_cast<std::size_t>(from + sent),
                                                      static_cast<std::size_t>(piece)))) {
        return;
      }
      sent += piece;
      // No pause after the last piece: 10 bytes in pieces of 4 go out as 4, 4 and 2 with two
      // pauses.
      if (sent < sendUpTo) conn.stall(options.trickleMs);
    }
    return;
  }
  // Sends what is left after any stall, up to the drop point. With dropAfter 500 and stallAfter
  // 200, that is 300 bytes.
  conn.send(std::string_view(content).substr(static_cast<std::size_t>(from + sent),
                                             static_cast<std::size_t>(sendUpTo - sent)));
}

}  // namespace qmtest
