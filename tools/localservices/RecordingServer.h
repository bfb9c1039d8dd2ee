// The maker's web service, the location service, the analytics collector
// and a file server, played by one cpp-httplib server on 127.0.0.1 that
// records every request. Each path answers with a configurable reply (status,
// body, or one of the faults: stall, huge body, early close); unknown paths
// get 404. A plain body honours HTTP ranges (206, Content-Range; 416 when
// unsatisfiable), so the server can stand in for a download mirror. Stalls
// are released when the server stops, so nothing waits on them for long.
// Shared by the tests and by qm-local-services.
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

namespace localsvc {

struct Reply {
  // File: the body as a download, with ranges like Body, but usually sent
  // from the one shared copy instead of a copy per request.
  enum class Kind { Body, Stall, HugeBody, CloseEarly, File };
  Kind kind = Kind::Body;
  int status = 200;
  std::string body;
  std::size_t hugeBytes = 100u << 20;  // Kind::HugeBody
  std::string contentType = "text/plain";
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

class RecordingServer {
 public:
  // The collector's usual answer: the start of a GIF image.
  static inline const std::string kGifBody = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);

  RecordingServer();
  ~RecordingServer();
  RecordingServer(const RecordingServer&) = delete;
  RecordingServer& operator=(const RecordingServer&) = delete;

  // "http://127.0.0.1:<port>"
  const std::string& base() const { return base_; }
  int port() const { return port_; }

  void setReply(const std::string& path, Reply reply);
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
  static void serveFile(const std::shared_ptr<const Reply>& reply, const void* request, void* response);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::string base_;
  int port_ = 0;

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<std::pair<std::string, std::shared_ptr<const Reply>>> replies_;
  std::vector<RecordedRequest> requests_;
  bool released_ = false;
};

}  // namespace localsvc
