/*
 * Runs an HTTP server on a loopback port that records GET and POST requests and answers them from
 * a table keyed by path. The constructor binds, starts the listening thread and waits for it; from
 * then on handle() runs on the server's worker threads while the test sets replies and reads the
 * record. One mutex guards the replies, the record and the release flag, and one condition
 * variable wakes both waiting tests and stalled answers. Set a reply before the request that needs
 * it, because an unknown path gets 404. Helpers for reading form text and finding a closed port
 * follow.
 */
#include "FakeServices.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "platform/Text.h"

namespace qmtest {

// Names are compared without regard to case, as HTTP requires, and the first match wins. A missing
// header and an empty one both give an empty string.
std::string RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (platform::iequalsAscii(key, name)) return value;
  }
  return {};
}

FakeServices::FakeServices() : server_(std::make_unique<httplib::Server>()) {
  // A stalled reply occupies its worker for as long as it waits, so there must be enough workers
  // to go on answering other requests. The server takes ownership of the pool.
  server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
  server_->set_keep_alive_timeout(1);
  const auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(&req, &res); };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  // Binding before the thread starts makes the port chosen by the system known here, so base_ is
  // complete when the constructor returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  base_ = "http://127.0.0.1:" + std::to_string(port_);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Bounded: listen_after_bind marks the server running at once.
  for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeServices::~FakeServices() {
  // Stalled handlers go first, since shutting down waits for the workers and could otherwise take
  // the full stall time. stop() then ends listen_after_bind, which lets the join return.
  releaseStalls();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void FakeServices::setReply(const std::string& path, FakeReply reply) {
  const std::lock_guard<std::mutex> guard(lock_);
  // Replacing in place keeps at most one entry for each path, so the lookup in handle() has a
  // single answer.
  for (auto& [known, value] : replies_) {
    if (known == path) {
      value = std::move(reply);
      return;
    }
  }
  replies_.emplace_back(path, std::move(reply));
}

void FakeServices::setBody(const std::string& path, std::string body, int status) {
  FakeReply reply;
  reply.body = std::move(body);
  reply.status = status;
  setReply(path, std::move(reply));
}

void FakeServices::handle(const void* request, void* response) {
  // The casts are unchecked: the pointers must be the request and response passed by the
  // constructor's lambda.
  const auto& req = *static_cast<const httplib::Request*>(request);
  auto& res = *static_cast<httplib::Response*>(response);
  RecordedRequest record{req.method, req.path, req.target, req.body, {}};
  for (const auto& [key, value] : req.headers) record.headers.emplace_back(key, value);

  FakeReply reply;
  bool known = false;
  {
    // The reply is copied under the lock and sent after it is freed, so a slow answer blocks
    // nobody and a later setReply cannot change it halfway.
    const std::lock_guard<std::mutex> guard(lock_);
    // Recording comes before the check for a known path, so requests answered with 404 are counted
    // too. A test may also see the request before its answer has been sent.
    requests_.push_back(record);
    for (const auto& [path, value] : replies_) {
      if (path == req.path) {
        reply = value;
        known = true;
      }
    }
    changed_.notify_all();
  }
  if (!known) {
    res.status = 404;
    return;
  }
  res.status = reply.status;
  for (const auto& [key, value] : reply.headers) res.set_header(key, value);
  switch (reply.kind) {
    case FakeReply::Kind::Body:
      res.set_content(reply.body, "text/plain");
      break;
    case FakeReply::Kind::Stall: {
      // Holds the answer until released, never longer than 20 s.
      std::unique_lock<std::mutex> guard(lock_);
      // Waiting frees the mutex, so other requests are still served. Each new request also signals
      // changed_, and the predicate sends the stall back to sleep until released_ is set.
      changed_.wait_for(guard, std::chrono::seconds(20), [this] { return released_; });
      res.set_content(reply.body, "text/plain");
      break;
    }
    case FakeReply::Kind::HugeBody: {
      const std::size_t total = reply.hugeBytes;
      // The provider is called again with a growing offset until the total is reached: 150000
      // bytes go out as 65536, 65536 and 18928. It captures the total by value because it runs
      // after handle() has returned and reply is gone.
      res.set_content_provider(total, "text/plain", [total](size_t offset, size_t length, httplib::DataSink& sink) {
        static const std::string chunk(64 * 1024, 'x');
        const size_t n = std::min({length, chunk.size(), total - offset});
        return sink.write(chunk.data(), n);
      });
      break;
    }
    case FakeReply::Kind::CloseEarly:
      // Promises 1000 bytes, sends 10, then drops the connection.
      res.set_content_provider(1000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
        sink.write("0123456789", 10);
        return false;
      });
      break;
  }
}

std::vector<RecordedRequest> FakeServices::requests() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

std::vector<RecordedRequest> FakeServices::requestsTo(const std::string& path) const {
  std::vector<RecordedRequest> matching;
  for (auto& r : requests()) {
    // The recorded path excludes the query string, which stays in target, so calls with different
    // parameters match the same path.
    if (r.path == path) matching.push_back(r);
  }
  return matching;
}

std::size_t FakeServices::countTo(const std::string& path) const {
  return requestsTo(path).size();
}

bool FakeServices::waitForCount(const std::string& path, std::size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> guard(lock_);
  // The count is taken directly from requests_ because countTo() would lock the same non-recursive
  // mutex again and hang. The result is false if the time runs out first.
  return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
    std::size_t n = 0;
    for (const auto& r : requests_) n += r.path == path ? 1 : 0;
    return n >= count;
  });
}

void FakeServices::clearRequests() {
  const std::lock_guard<std::mutex> guard(lock_);
  requests_.clear();
}

void FakeServices::releaseStalls() {
  const std::lock_guard<std::mutex> guard(lock_);
  // The flag stays set, so stalls requested after this call end at once.
  released_ = true;
  changed_.notify_all();
}

std::string formDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      // A plus sign means a space in form text; a literal plus arrives as %2B.
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      // Both characters were checked as hex digits, so stoi cannot throw: "%26" gives 0x26, an
      // ampersand. An incomplete escape, as in "100%", is copied unchanged.
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> formFields(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> fields;
  std::size_t start = 0;
  // Splitting comes before decoding, so an encoded ampersand or equals sign stays inside its
  // value. Order and duplicates are kept and empty parts dropped: "a=1&&b" gives (a, 1) and (b,
  // empty).
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    if (!part.empty()) {
      const std::size_t eq = part.find('=');
      fields.emplace_back(formDecode(part.substr(0, eq)),
                          eq == std::string::npos ? std::string() : formDecode(part.substr(eq + 1)));
    }
    start = end + 1;
  }
  return fields;
}

int closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which asks the system for a free one; getsockname
  // then reports which it chose. Nothing ever calls listen on it, so connecting fails unless
  // another program takes the port afterwards.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace qmtest
