// The only place the download engine speaks HTTP: one libcurl easy handle and
// four requests (ranged GET into the setup file, header-only request, plain
// GET into text, form POST), plus the log line for a libcurl result code.
//
// Threads: a tool belongs to one thread at a time. A download worker keeps
// its tool from one segment to the next so connections are reused; every
// request sets all its options again. wake() may be called from any thread
// while a download runs: it makes the transfer look at its stop flags now.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/CSlowLine.h"

class CDownloadThread;
class CMovingRate;
class CSegmentWriter;

// What the last ranged GET of a tool saw, for the worker's rules.
struct RangedAnswer {
  long status = 0;                  // status of the last response, 0 when none arrived
  std::int64_t rangeStart = -1;     // first byte of its Content-Range, -1 when absent
  std::int64_t rangeTotal = -1;     // file size its Content-Range states, -1 when absent or "*"
  std::int64_t contentLength = -1;  // its Content-Length, -1 when absent
  std::string etag;                 // its ETag as sent (strong or weak); empty when none
  std::string encoding;             // its Content-Encoding; empty when none
  bool wholeBody = false;           // a 200 with the whole body answered a ranged request
  bool otherEntity = false;         // its ETag names another file than the download's
  bool readInOrder = false;         // the transfer went on as the in-order read of that body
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
  // the setup file, within the 10 s request limit (limits::kRequestMs).
  // Only the requested range is ever written: a 206 only when its
  // Content-Range starts at `start` and states the planned size as the
  // total, a 200 only for a request from byte 0; an answer in a
  // Content-Encoding (none is asked for) or naming another ETag than the
  // download's is refused before a byte reaches the file. A 200 with the
  // whole planned file for a later range means the server ignores Range: the
  // transfer goes on at once as the download's in-order read of that body
  // (see httpDownloadInOrder), unless another worker already reads it. No
  // byte is ever written at or beyond the planned size. Sends the download's
  // If-Range validator when it has one.
  CURLcode httpDownloadContent(const std::string& url, std::int64_t start, std::int64_t end, CDownloadThread* thread);
  const RangedAnswer& lastAnswer() const { return answer_; }

  // For a server that ignores Range: one request for the whole body, read in
  // order; every byte a segment of the plan still lacks is written at its
  // place, the bytes segments already hold are dropped. The answer must be a
  // 200 of the planned size (of the download's ETag, when it has one). No
  // request cap, as the body may be large: it ends when a window of
  // limits::kInOrderWindowMs brings less than the floor rate, or when the
  // downloader stops.
  CURLcode httpDownloadInOrder(const std::string& url, CDownloadThread* thread);

  // libcurl's write callback of the downloads; `context` is the tool.
  static std::size_t downloadFunc(char* data, std::size_t size, std::size_t count, void* context);

  // Makes a running download look at the downloader's flags at once; any
  // thread.
  void wake();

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
  // Sets the options both downloads share, runs the transfer to its end or
  // to a limit, and writes what is still gathered.
  CURLcode performDownload(const std::string& url, curl_slist* headers);
  // Runs the added transfer on the tool's multi handle; the result of the
  // transfer, or the limit or flag that ended it.
  CURLcode runTransfer(std::uint64_t started);
  // The limits of one look at a running transfer (the gathered bytes' age,
  // the request cap, the in-order read's floor); CURLE_OK goes on, with
  // waitMs cut to the nearest of them.
  CURLcode checkLimits(std::uint64_t started, std::uint64_t now, CMovingRate& window, int& waitMs);
  // A transfer slower than limits::kCoalesceBelowBytesPerSecond waits up to
  // limits::kCoalesceMs (a wake ends it) before its next read: true then.
  bool pausedWhileSlow(std::uint64_t now, int waitMs);
  // Whether the first body byte of a ranged answer may be taken (and, for a
  // whole body, whether this transfer becomes the in-order read).
  bool acceptRanged();
  bool acceptInOrder();
  void switchToInOrder();

  CURL* curl_;
  std::atomic<CURLM*> multi_{nullptr};
  CDownloadThread* thread_ = nullptr;
  std::unique_ptr<CSegmentWriter> writer_;
  std::int64_t requestStart_ = 0;
  RangedAnswer answer_;
  bool checked_ = false;
  bool inOrder_ = false;
  bool refused_ = false;
  CSlowLine slowLine_;
  // A slow transfer's pause between two reads; wake() ends it.
  std::mutex pauseMutex_;
  std::condition_variable pauseEnds_;
  bool woken_ = false;
  std::int64_t received_ = 0;  // body bytes this transfer has been handed
};
