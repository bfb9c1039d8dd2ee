#include "RecordingServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

#include "platform/Text.h"

namespace localsvc {

std::string RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (platform::iequalsAscii(key, name)) return value;
  }
  return {};
}

RecordingServer::RecordingServer() : server_(std::make_unique<httplib::Server>()) {
  server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
  server_->set_keep_alive_timeout(1);
  const auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(&req, &res); };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  port_ = server_->bind_to_any_port("127.0.0.1");
  base_ = "http://127.0.0.1:" + std::to_string(port_);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Bounded: listen_after_bind marks the server running at once.
  for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

RecordingServer::~RecordingServer() {
  releaseStalls();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void RecordingServer::setReply(const std::string& path, Reply reply) {
  const std::lock_guard<std::mutex> guard(lock_);
  auto shared = std::make_shared<const Reply>(std::move(reply));
  for (auto& [known, value] : replies_) {
    if (known == path) {
      value = std::move(shared);
      return;
    }
  }
  replies_.emplace_back(path, std::move(shared));
}

void RecordingServer::setBody(const std::string& path, std::string body, int status) {
  Reply reply;
  reply.body = std::move(body);
  reply.status = status;
  setReply(path, std::move(reply));
}

void RecordingServer::handle(const void* request, void* response) {
  const auto& req = *static_cast<const httplib::Request*>(request);
  auto& res = *static_cast<httplib::Response*>(response);
  RecordedRequest record{req.method, req.path, req.target, req.body, {}};
  for (const auto& [key, value] : req.headers) record.headers.emplace_back(key, value);

  // Shared, not copied: a reply may hold a whole setup file.
  std::shared_ptr<const Reply> found;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    requests_.push_back(record);
    for (const auto& [path, value] : replies_) {
      if (path == req.path) found = value;
    }
    changed_.notify_all();
  }
  if (!found) {
    res.status = 404;
    return;
  }
  const Reply& reply = *found;
  // A plain 200 body or file is left to the library, which answers a range
  // request with 206 and Content-Range (a body also with 416 when the range
  // cannot be satisfied).
  const bool libraryStatus =
      (reply.kind == Reply::Kind::Body || reply.kind == Reply::Kind::File) && reply.status == 200;
  if (!libraryStatus) res.status = reply.status;
  for (const auto& [key, value] : reply.headers) res.set_header(key, value);
  switch (reply.kind) {
    case Reply::Kind::Body:
      res.set_content(reply.body, reply.contentType.c_str());
      break;
    case Reply::Kind::Stall: {
      // Holds the answer until released, never longer than 20 s.
      std::unique_lock<std::mutex> guard(lock_);
      changed_.wait_for(guard, std::chrono::seconds(20), [this] { return released_; });
      res.set_content(reply.body, "text/plain");
      break;
    }
    case Reply::Kind::HugeBody: {
      const std::size_t total = reply.hugeBytes;
      res.set_content_provider(total, "text/plain", [total](size_t offset, size_t length, httplib::DataSink& sink) {
        static const std::string chunk(std::size_t{64} * 1024, 'x');
        const size_t n = std::min({length, chunk.size(), total - offset});
        return sink.write(chunk.data(), n);
      });
      break;
    }
    case Reply::Kind::CloseEarly:
      // Promises 1000 bytes, sends 10, then drops the connection.
      res.set_content_provider(1000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
        sink.write("0123456789", 10);
        return false;
      });
      break;
    case Reply::Kind::File:
      serveFile(found, &req, &res);
      break;
  }
}

void RecordingServer::serveFile(const std::shared_ptr<const Reply>& reply, const void* request, void* response) {
  const auto& req = *static_cast<const httplib::Request*>(request);
  auto& res = *static_cast<httplib::Response*>(response);
  const auto size = static_cast<ssize_t>(reply->body.size());
  // The library slices a provider's content by the request's ranges but
  // neither checks nor clamps them; so only the whole file or one range
  // inside it is sent from the shared copy. Anything else (a range past the
  // end, which HTTP clamps, several ranges, nonsense) goes through a copy
  // of the body, where the library gets it right (206 clamped, 416).
  bool shared = req.ranges.empty();
  if (req.ranges.size() == 1) {
    const auto [first, last] = req.ranges.front();
    shared = (first >= 0 && first < size && (last == -1 || (last >= first && last < size))) ||
             (first == -1 && last > 0 && last <= size);
  }
  if (!shared) {
    res.set_content(reply->body, reply->contentType.c_str());
    return;
  }
  res.set_content_provider(reply->body.size(), reply->contentType.c_str(),
                           [reply](size_t offset, size_t length, httplib::DataSink& sink) {
                             const std::string& bytes = reply->body;
                             if (offset >= bytes.size()) return false;
                             return sink.write(bytes.data() + offset, std::min(length, bytes.size() - offset));
                           });
}

std::vector<RecordedRequest> RecordingServer::requests() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

std::vector<RecordedRequest> RecordingServer::requestsTo(const std::string& path) const {
  std::vector<RecordedRequest> matching;
  for (auto& r : requests()) {
    if (r.path == path) matching.push_back(r);
  }
  return matching;
}

std::size_t RecordingServer::countTo(const std::string& path) const {
  return requestsTo(path).size();
}

bool RecordingServer::waitForCount(const std::string& path, std::size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> guard(lock_);
  return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
    std::size_t n = 0;
    for (const auto& r : requests_) n += r.path == path ? 1 : 0;
    return n >= count;
  });
}

void RecordingServer::clearRequests() {
  const std::lock_guard<std::mutex> guard(lock_);
  requests_.clear();
}

void RecordingServer::releaseStalls() {
  const std::lock_guard<std::mutex> guard(lock_);
  released_ = true;
  changed_.notify_all();
}

}  // namespace localsvc
