// The one prepared HTTP transfer of a client object for analytics hits:
// an easy handle whose options are set once (cookies, TLS checks, time-outs:
// 15 s to connect, 20 s for the whole hit; the body collector) and reused by
// every hit, so hits share its connection cache and cookies.
//
// The cookie file "cloud" lives in the user's private temporary folder, not
// in whatever the current folder happens to be.
//
// Not thread-safe: one Post at a time per object (the analytics reporter
// serialises its two sending paths).
#pragma once

#include <curl/curl.h>

#include <string>

namespace weblog {

class HitTransfer {
 public:
  // The longest answer taken, counted after decoding; the service answers
  // with a 35-byte image. A longer answer is abandoned where it passes this
  // (the hit fails), so a compressed answer never inflates beyond it.
  static constexpr std::size_t kMaxResponseBytes = std::size_t{64} * 1024;

  HitTransfer() = default;
  ~HitTransfer() { Release(); }
  HitTransfer(const HitTransfer&) = delete;
  HitTransfer& operator=(const HitTransfer&) = delete;

  void Prepare();
  // A form POST of body to url with one optional extra header line; the
  // libcurl result (0 when the request was performed; CURLE_FAILED_INIT
  // when Prepare did not finish).
  int Post(const std::string& url, const std::string& headerText, const std::string& body);
  void Release();

  bool ready() const { return ready_; }
  long responseCode() const { return responseCode_; }
  const std::string& responseText() const { return responseText_; }

 private:
  static size_t onBody(char* data, size_t size, size_t count, void* user);

  CURL* handle_ = nullptr;
  std::string responseText_;
  long responseCode_ = 200;
  bool ready_ = false;
  bool cut_ = false;
  std::string cookieFile_;
};

}  // namespace weblog
