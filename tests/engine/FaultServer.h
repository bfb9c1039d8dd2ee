// Test helper: a small HTTP server on 127.0.0.1 that answers each request
// with whatever its handler writes, byte for byte (broken ranges, dropped
// connections, stalls, padded header blocks, crawling bodies and headers).
// One request per connection; connections are served at once each on a
// thread of its own, or one after another from a short backlog (as a
// simple single-threaded server does). Stalls end early when the server
// stops, so stopping never hangs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qmtest {

struct FaultRequest {
  std::string method;
  std::string path;
  std::int64_t rangeFrom = -1;  // -1 when no Range header
  std::int64_t rangeTo = -1;    // -1 when open-ended
  int serial = 0;               // 1 for the first request of this path
  std::string ifRange;          // the If-Range value, empty when not sent
  std::string head;             // the request line and headers as received
  // Bytes of the answer (head and body) the socket took before the handler
  // ended or the client went away; set once the answer is over. A client
  // that gives an answer up closes its connection, so this stays near what
  // it read plus the socket buffers.
  std::int64_t answered = 0;

  // The value of a header (name matched without regard to case), or empty.
  std::string header(std::string_view name) const;
};

class FaultServer;

class FaultConnection {
 public:
  FaultConnection(int fd, FaultServer& server) : fd_(fd), server_(server) {}
  bool send(std::string_view bytes);
  // Waits the time, or less when the server stops.
  void stall(int milliseconds);
  bool stopping() const;
  std::int64_t sent() const { return sent_; }
  void limitSendBuffer(int bytes);

 private:
  int fd_;
  FaultServer& server_;
  std::int64_t sent_ = 0;
};

using FaultHandler = std::function<void(const FaultRequest&, FaultConnection&)>;

struct ServeOptions {
  std::int64_t dropAfter = -1;   // close after this many body bytes
  std::int64_t stallAfter = -1;  // stall after this many body bytes
  int stallMs = 0;
  std::string extraHeaders;  // complete lines, each ending in CR LF
  // Trickle: the body goes out trickleBytes at a time, one piece every
  // trickleMs (after stallAfter/stall, when those are set too).
  int trickleMs = 0;
  std::int64_t trickleBytes = 1;
  // Slowloris: the status line, then one more header line every
  // slowlorisMs, never ending the header block (until the server stops).
  int slowlorisMs = 0;
  // A small send buffer (bytes), so that `answered` tells a client that
  // read the body from one that gave it up at once.
  int sendBuffer = 0;
};

class FaultServer {
 public:
  enum class Serving {
    kAtOnce,     // every connection on a thread of its own
    kOneAtATime  // one connection after another, a backlog of 5
  };
  explicit FaultServer(Serving serving = Serving::kAtOnce);
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  void on(const std::string& path, FaultHandler handler);
  int port() const { return port_; }
  std::string url(const std::string& path) const;
  int count(const std::string& path) const;
  // Every request of the path so far, in the order they arrived; with no
  // path, every request of any path.
  std::vector<FaultRequest> requests(const std::string& path = {}) const;
  // Ends every stall in progress now.
  void releaseStalls();

  // The well-behaved answer for content: HEAD, 200, 206 or 416.
  static void serve(const std::string& content, const FaultRequest& req, FaultConnection& conn,
                    const ServeOptions& options = {});

 private:
  friend class FaultConnection;
  void acceptLoop();
  void handle(int fd);

  Serving serving_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  int stallGeneration_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::map<std::string, FaultHandler> handlers_;
  std::map<std::string, int> counts_;
  std::vector<FaultRequest> requests_;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

}  // namespace qmtest
