// Test helper: an HTTP server on 127.0.0.1 that answers every request the
// same hostile way, written on bare sockets so that every byte and every
// pause is the test's:
//   - Trickle: a 200 header promising a long body, then one body byte per
//     interval;
//   - Slowloris: the status line, then one more header line per interval,
//     never the end of the header;
//   - Silent: reads the request and never answers;
//   - Encoded: a 200 answer whose body is gzip-compressed, announced with
//     "Content-Encoding: gzip" whether the request asked for it or not; the
//     compressed text is `plain` followed by `zeros` zero bytes (a "gzip
//     bomb" when zeros is large: a megabyte on the wire is a gigabyte
//     inflated). Another encoding name sends the text unchanged under it.
//
// Threads: one accepting thread and one thread per connection; the test
// thread constructs, reads the counters and destroys. Every pause ends when
// the object is destroyed, so a client that gave up never holds the test.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qmtest {

class HostileServer {
 public:
  enum class Mode { Trickle, Slowloris, Silent, Encoded };
  struct Options {
    Mode mode = Mode::Silent;
    int intervalMs = 100;       // Trickle, Slowloris
    std::string plain = "GIF";  // Encoded: the start of the text before compression
    std::size_t zeros = 0;      // Encoded: zero bytes after it
    // Encoded: the encoding announced; any other than "gzip" sends the text
    // as it is under that name.
    std::string encoding = "gzip";
    // Encoded: the header that names it; "Transfer-Encoding" sends no length
    // and ends the body by closing.
    std::string encodingHeader = "Content-Encoding";
  };

  explicit HostileServer(Options options);
  ~HostileServer();
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Requests whose header has arrived so far.
  int requests() const { return requests_.load(); }
  // Connections still being served (the client has not hung up yet).
  int openConnections() const { return open_.load(); }
  // The last request's header lines, as received.
  std::string lastRequest() const;

 private:
  void acceptLoop();
  void serve(int fd);
  // False when the server is being destroyed.
  bool pause(int milliseconds);

  Options options_;
  std::string encodedBody_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::atomic<int> open_{0};
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::string lastRequest_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace qmtest
