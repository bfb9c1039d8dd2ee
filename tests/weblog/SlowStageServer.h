// Test helper: one HTTP answer on 127.0.0.1 whose stages each take their
// time: the connection (held back by a full accept queue, so the client's
// SYN is dropped and sent again by its kernel about a second later), the
// header after the request, and the body after the header.
//
// Threads: the constructor starts one server thread; the test thread only
// constructs, reads port() and destroys. Every wait ends when the object is
// destroyed, so a client that gave up never holds the test.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qmtest {

class SlowStageServer {
 public:
  struct Stages {
    int connectMs = 0;  // 0: at once; < 0: the connection is never accepted
    int headerMs = 0;   // after the request has arrived
    int bodyMs = 0;     // after the header
  };
  static constexpr const char* kBody = "body";

  explicit SlowStageServer(Stages stages);
  ~SlowStageServer();
  SlowStageServer(const SlowStageServer&) = delete;
  SlowStageServer& operator=(const SlowStageServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/stages"; }

 private:
  void serve();
  // False when the server is being destroyed.
  bool pause(int milliseconds);

  Stages stages_;
  int listenFd_ = -1;
  int blockerFd_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qmtest
