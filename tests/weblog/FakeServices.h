// The maker's web service, the location service and the analytics
// collector, played by one cpp-httplib server on 127.0.0.1 that records
// every request. Each path answers with a configurable reply (status, body,
// or one of the faults: stall, huge body, early close); unknown paths get
// 404. Stalls are released when the server stops, so tests never hang.
//
// Threads: the server runs its own pool; every public method is safe from
// any thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace qmtest {

struct FakeReply {
  enum class Kind { Body, Stall, HugeBody, CloseEarly };
  Kind kind = Kind::Body;
  int status = 200;
  std::string body;
  std::size_t hugeBytes = 100u << 20;  // Kind::HugeBody
  std::vector<std::pair<std::string, std::string>> headers;
};

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string target;  // path and query text exactly as received
  std::string body;
  std::string header(const std::string& name) const;
  std::vector<std::pair<std::string, std::string>> headers;
};

class FakeServices {
 public:
  // The collector's usual answer: the start of a GIF image.
  static inline const std::string kGifBody = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);

  FakeServices();
  ~FakeServices();
  FakeServices(const FakeServices&) = delete;
  FakeServices& operator=(const FakeServices&) = delete;

  // "http://127.0.0.1:<port>"
  const std::string& base() const { return base_; }
  int port() const { return port_; }

  void setReply(const std::string& path, FakeReply reply);
  void setBody(const std::string& path, std::string body, int status = 200);

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requestsTo(const std::string& path) const;
  std::size_t countTo(const std::string& path) const;
  // Waits (bounded) until at least `count` requests reached path.
  bool waitForCount(const std::string& path, std::size_t count, int timeoutMs = 10000) const;
  void clearRequests();

  // Ends every stall now.
  void releaseStalls();

 private:
  void handle(const void* request, void* response);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::string base_;
  int port_ = 0;

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<std::pair<std::string, FakeReply>> replies_;
  std::vector<RecordedRequest> requests_;
  bool released_ = false;
};

// "a+b%26c" -> "a b&c".
std::string formDecode(const std::string& text);
// The "k=v&k2=v2" pairs of a form text, in order, decoded.
std::vector<std::pair<std::string, std::string>> formFields(const std::string& text);

// A port on 127.0.0.1 where nothing listens (bound, then released).
int closedPort();

}  // namespace qmtest
