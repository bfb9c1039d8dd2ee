// The only place the download engine speaks HTTP: one libcurl easy handle and
// four requests (ranged GET into the setup file, header-only request, plain
// GET into text, form POST), plus the log line for a libcurl result code.
//
// Threads: a tool belongs to one thread at a time. A download worker keeps
// its tool from one segment to the next so connections are reused; every
// request sets all its options again and keeps the 10 s / 3 s limits.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>

class CDownloadThread;

// What the last ranged GET of a tool saw, for the worker's pause rules.
struct RangedAnswer {
  long status = 0;                 // status of the last response, 0 when none arrived
  std::int64_t rangeStart = -1;    // first byte of its Content-Range, -1 when absent
  std::int64_t rangeTotal = -1;    // file size its Content-Range states, -1 when absent or "*"
  std::int64_t bytesWritten = 0;   // bytes written into the setup file by this request
  int retryAfterSeconds = -1;      // Retry-After of the last response (at most a day), -1 when absent
};

class CLibcurlTool {
 public:
  CLibcurlTool();
  ~CLibcurlTool();
  CLibcurlTool(const CLibcurlTool&) = delete;
  CLibcurlTool& operator=(const CLibcurlTool&) = delete;

  // Fetches bytes start..end (inclusive) of url into the worker's segment of
  // the setup file. Only the requested range is ever written: a 200 answer is
  // accepted only for a request that starts at byte 0, a 206 only when its
  // Content-Range starts at `start` and states the planned size as the
  // total; anything else fails the request with CURLE_WRITE_ERROR before a
  // byte reaches the file. No byte is ever written at or beyond the planned
  // size, whatever the server sends.
  CURLcode httpDownloadContent(const std::string& url, std::int64_t start, std::int64_t end, CDownloadThread* thread);
  const RangedAnswer& lastAnswer() const { return answer_; }

  // libcurl's write callback of httpDownloadContent; `context` is the tool.
  static std::size_t downloadFunc(char* data, std::size_t size, std::size_t count, void* context);

  // Header-only request over HTTP/1.1; buffer receives at most the first 2000
  // characters of the header text of every response in the redirect chain.
  // A final status of 400 or more is CURLE_HTTP_RETURNED_ERROR: an error
  // page's length is not the size of the file asked for.
  CURLcode httpGetHeader(const std::string& url, std::string& buffer);

  // Plain GET; buffer receives at most end - start characters of the body.
  // Receiving stops once that many have arrived, and such a cut is success.
  CURLcode httpGetContent(const std::string& url, std::int64_t start, std::int64_t end, std::string& buffer);

  // Form POST on a handle of its own; appends at most 64 KiB of the answer to
  // response (more is not received, and the cut is success). caPath
  // names a certificate bundle, or is empty for the platform's roots.
  static CURLcode httpPostContent(const std::string& url, const std::string& fields, std::string& response,
                                  const std::string& caPath);

  // Logs the line that belongs to a libcurl result code. Always 1.
  static int figureError(int code);

 private:
  static std::size_t headerFunc(char* data, std::size_t size, std::size_t count, void* context);
  CURLcode textRequest(const std::string& url, std::int64_t start, std::int64_t end, bool headerOnly,
                       std::string& buffer);

  CURL* curl_;
  CDownloadThread* thread_ = nullptr;
  std::int64_t requestStart_ = 0;
  RangedAnswer answer_;
  bool checked_ = false;
};
