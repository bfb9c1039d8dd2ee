// The only place the download engine speaks HTTP: one libcurl easy handle and
// four requests (ranged GET into the setup file, header-only request, plain
// GET into text, form POST), plus the log line for a libcurl result code.
//
// Threads: a tool belongs to one thread at a time. A download worker keeps
// its tool from one segment to the next so connections are reused; every
// request sets all its options again and keeps the 10 s / 3 s limits (the
// in-order pass keeps the 3 s connect limit and a stall limit instead).
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <vector>

class CDownloadThread;

// What the last ranged GET of a tool saw, for the worker's pause rules.
struct RangedAnswer {
  long status = 0;                  // status of the last response, 0 when none arrived
  std::int64_t rangeStart = -1;     // first byte of its Content-Range, -1 when absent
  std::int64_t rangeTotal = -1;     // file size its Content-Range states, -1 when absent or "*"
  std::int64_t contentLength = -1;  // its Content-Length, -1 when absent
  std::string validator;            // its strong ETag, else its Last-Modified; empty when neither
  bool wholeBody = false;           // a 200 answered a request for a range past byte 0
  std::int64_t bytesWritten = 0;    // bytes written into the setup file by this request
  int retryAfterSeconds = -1;       // Retry-After of the last response (at most a day), -1 when absent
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
  // byte reaches the file (a 200 for a later range is marked wholeBody). No
  // byte is ever written at or beyond the planned size, whatever the server
  // sends. Sends the download's validator as If-Range when it has one.
  // Received bytes are gathered into kWriteBuffer bytes before each write;
  // the segment's DownloadedPos moves only once they are in the file.
  CURLcode httpDownloadContent(const std::string& url, std::int64_t start, std::int64_t end, CDownloadThread* thread);
  const RangedAnswer& lastAnswer() const { return answer_; }

  // For a server that ignores Range: one request for the whole body, which
  // is read in order; every byte a segment of the plan still lacks is
  // written at its place, the bytes segments already hold are dropped. The
  // answer must be a 200 of the planned size (and of the download's
  // validator, when it has one). No 10 s cap, as the body may be large: it
  // ends after kStallSeconds without a byte, or when the downloader stops.
  CURLcode httpDownloadInOrder(const std::string& url, CDownloadThread* thread);

  // libcurl's write callbacks of the two downloads; `context` is the tool.
  static std::size_t downloadFunc(char* data, std::size_t size, std::size_t count, void* context);
  static std::size_t inOrderFunc(char* data, std::size_t size, std::size_t count, void* context);

  static constexpr std::size_t kWriteBuffer = 256 * 1024;
  static constexpr long kStallSeconds = 10;
  static constexpr std::uint64_t kIdleFlushMs = 200;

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
  // Flushes gathered bytes once the stream pauses; ends an in-order pass
  // when the downloader stops.
  static int progressFunc(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  CURLcode textRequest(const std::string& url, std::int64_t start, std::int64_t end, bool headerOnly,
                       std::string& buffer);
  // Sets the options both downloads share and performs the request; then
  // writes what is still gathered.
  CURLcode performDownload(const std::string& url, curl_slist* headers, bool inOrder);
  // Adds bytes for file position pos to the gathered ones (writing those
  // first when pos does not follow them); false after a failed write.
  bool gather(const char* data, std::size_t bytes, std::int64_t pos);
  // Writes the gathered bytes, then moves DownloadedPos of every segment
  // they reach; false (and the errno kept) when the file took fewer.
  bool flushGathered();

  CURL* curl_;
  CDownloadThread* thread_ = nullptr;
  std::int64_t requestStart_ = 0;
  RangedAnswer answer_;
  bool checked_ = false;
  bool inOrder_ = false;
  std::vector<char> gathered_;
  std::int64_t gatheredPos_ = 0;  // file position of gathered_[0]
  std::uint64_t lastGatherTick_ = 0;
  std::int64_t streamPos_ = 0;  // file position of the next byte the answer brings
  // In-order pass: below this position each segment already has its bytes.
  std::vector<std::int64_t> haveBelow_;
  int writeErrno_ = 0;
};
