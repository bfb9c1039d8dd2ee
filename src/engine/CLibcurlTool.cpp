#include "engine/CLibcurlTool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "engine/CDownloadThread.h"
#include "engine/CMovingRate.h"
#include "engine/CSegmentWriter.h"
#include "engine/HeaderText.h"
#include "engine/TransferLimits.h"
#include "log/Log.h"
#include "platform/CurlDefaults.h"
#include "platform/Settings.h"
#include "platform/SystemError.h"
#include "platform/Text.h"
#include "platform/Tick.h"

namespace {

constexpr const char* kUserAgent =
    "User-Agent:Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/62.0.3202.75 Safari/537.36";
constexpr long kRequestSeconds = 10;
// libcurl's receive buffer: large reads from the socket; twice this costs
// ten workers 2.5 MiB more and saves nothing measurable.
constexpr long kReceiveBuffer = 256L * 1024;
constexpr std::size_t kHeaderTextLimit = 2000;
constexpr std::int64_t kMaxRetryAfterSeconds = 86400;
// The report answer is only logged; a server cannot make us hold more.
constexpr std::size_t kPostAnswerLimit = std::size_t{64} * 1024;

// Text collected up to a limit. Once the limit is reached the callback takes
// no more, so a server streaming without end cannot make us hold it all; the
// transfer then ends with CURLE_WRITE_ERROR, which `cut` marks as our own doing.
struct LimitedText {
  std::string* text;
  std::size_t limit;
  bool cut = false;
};

std::size_t appendText(char* data, std::size_t size, std::size_t count, void* context) {
  auto* sink = static_cast<LimitedText*>(context);
  const std::size_t total = size * count;
  const std::size_t room = sink->limit > sink->text->size() ? sink->limit - sink->text->size() : 0;
  const std::size_t taken = std::min(room, total);
  sink->text->append(data, taken);
  if (taken < total) sink->cut = true;
  return taken;
}

// A transfer we stopped at the limit has delivered everything we wanted.
CURLcode limitedResult(CURLcode rc, const LimitedText& sink) {
  return rc == CURLE_WRITE_ERROR && sink.cut ? CURLE_OK : rc;
}

bool startsWithNoCase(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() && platform::iequalsAscii(line.substr(0, prefix.size()), prefix);
}

// The shared options, with the trust store the settings name for downloads.
CURLcode applyDefaults(CURL* curl) {
  return platform::applyCurlDefaults(curl, platform::setting(platform::settings::kTlsCaFile));
}

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

CLibcurlTool::CLibcurlTool() {
  static CurlGlobal global;
  curl_ = curl_easy_init();
}

CLibcurlTool::~CLibcurlTool() {
  if (CURLM* multi = multi_.load()) curl_multi_cleanup(multi);
  if (curl_) curl_easy_cleanup(curl_);
}

void CLibcurlTool::wake() {
  {
    std::lock_guard lock(pauseMutex_);
    woken_ = true;
  }
  pauseEnds_.notify_all();
  if (CURLM* multi = multi_.load()) curl_multi_wakeup(multi);
}

std::size_t CLibcurlTool::headerFunc(char* data, std::size_t size, std::size_t count, void* context) {
  auto* tool = static_cast<CLibcurlTool*>(context);
  const std::string_view line(data, size * count);
  RangedAnswer& a = tool->answer_;
  if (startsWithNoCase(line, "HTTP/")) {
    // A new response of the chain: forget what the previous one said.
    const std::size_t blank = line.find(' ');
    a.status = blank == std::string_view::npos ? 0 : platform::toInt32OrZero(line.substr(blank + 1));
    a.rangeStart = -1;
    a.rangeTotal = -1;
    a.contentLength = -1;
    a.etag.clear();
    a.encoding.clear();
    a.retryAfterSeconds = -1;
  } else if (startsWithNoCase(line, "Content-Range:")) {
    std::string_view value = platform::trimBlanks(line.substr(14));
    if (startsWithNoCase(value, "bytes")) value = platform::trimBlanks(value.substr(5));
    a.rangeStart = platform::parseLeadingInt64(value).value_or(-1);
    const std::size_t slash = value.find('/');
    if (slash != std::string_view::npos) {
      a.rangeTotal = platform::parseLeadingInt64(value.substr(slash + 1)).value_or(-1);
    }
  } else if (startsWithNoCase(line, "Content-Length:")) {
    a.contentLength = platform::parseLeadingInt64(line.substr(15)).value_or(-1);
  } else if (startsWithNoCase(line, "Retry-After:")) {
    // The server's number is held to a day, so no later arithmetic on it
    // can overflow; the worker's own cap is far below that anyway.
    const std::int64_t seconds = platform::parseLeadingInt64(line.substr(12)).value_or(-1);
    a.retryAfterSeconds = seconds < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(seconds, kMaxRetryAfterSeconds));
  } else if (const auto tag = headertext::lineValue(platform::trimBlanks(line), "ETag")) {
    a.etag = headertext::entityTag(*tag);
  } else if (const auto coding = headertext::lineValue(platform::trimBlanks(line), "Content-Encoding")) {
    a.encoding = std::string(*coding);
  }
  return size * count;
}

CURLcode CLibcurlTool::httpDownloadContent(const std::string& url, std::int64_t start, std::int64_t end,
                                           CDownloadThread* thread) {
  if (!curl_) return CURLE_FAILED_INIT;
  const std::string range = std::to_string(start) + "-" + std::to_string(end);
  QMLOG << " Request Range: (" << thread->segment()->TaskId << ", " << static_cast<std::int32_t>(end - start) << ") "
        << range;
  thread_ = thread;
  requestStart_ = start;
  inOrder_ = false;
  if (!writer_) writer_ = std::make_unique<CSegmentWriter>(thread->setupFile(), thread->writeMutex());
  writer_->beginRange(thread->segment(), start);

  curl_slist* headers = curl_slist_append(nullptr, kUserAgent);
  // On a resume, the bytes on disk belong to the version the validator
  // names: any other version answers with the whole (new) body, which is
  // never written into a range.
  const std::string& validator = thread->shared().validator;
  if (!validator.empty()) headers = curl_slist_append(headers, ("If-Range: " + validator).c_str());
  curl_easy_reset(curl_);  // keeps the live connection for the next segment
  curl_easy_setopt(curl_, CURLOPT_RANGE, range.c_str());
  return performDownload(url, headers);
}

CURLcode CLibcurlTool::httpDownloadInOrder(const std::string& url, CDownloadThread* thread) {
  if (!curl_) return CURLE_FAILED_INIT;
  const DownloadShared& shared = thread->shared();
  QMLOG << " Request whole body in order: (" << thread->segment()->TaskId << ") 0-" << shared.contentLength - 1;
  thread_ = thread;
  requestStart_ = 0;
  inOrder_ = true;
  if (!writer_) writer_ = std::make_unique<CSegmentWriter>(thread->setupFile(), thread->writeMutex());
  writer_->beginInOrder(shared.plan, shared.contentLength);

  curl_slist* headers = curl_slist_append(nullptr, kUserAgent);
  curl_easy_reset(curl_);
  return performDownload(url, headers);
}

CURLcode CLibcurlTool::performDownload(const std::string& url, curl_slist* headers) {
  answer_ = RangedAnswer{};
  checked_ = false;
  refused_ = false;
  received_ = 0;
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
  platform::setCurlUrl(curl_, url);
  curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &CLibcurlTool::downloadFunc);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &CLibcurlTool::headerFunc);
  curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, limits::kConnectSeconds);
  curl_easy_setopt(curl_, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  const std::uint64_t started = platform::tickCount64();
  CURLcode rc = applyDefaults(curl_);
  if (rc == CURLE_OK && !multi_.load()) multi_.store(curl_multi_init());
  if (rc == CURLE_OK && !multi_.load()) rc = CURLE_OUT_OF_MEMORY;
  if (rc == CURLE_OK) rc = runTransfer(started);
  // Whatever arrived before the end (a time-out included) is kept.
  if (!writer_->finish() && rc == CURLE_OK) rc = CURLE_WRITE_ERROR;
  answer_.bytesWritten = writer_->bytesWritten();
  if (writer_->failed()) {
    const int error = writer_->writeErrno();
    QMLOG << " Setup file write failed: " << platform::systemErrorText(error);
    // Retrying cannot make room (a full disk, a quota, a file-size limit):
    // the supervisor ends the download at once.
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) thread_->reportDiskFull();
  }
  if (rc != CURLE_OK) figureError(rc);
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  thread_ = nullptr;
  return rc;
}

CURLcode CLibcurlTool::runTransfer(std::uint64_t started) {
  CURLM* multi = multi_.load();
  if (curl_multi_add_handle(multi, curl_) != CURLM_OK) return CURLE_FAILED_INIT;
  const DownloadShared& shared = thread_->shared();
  // In-order reads only: the bytes of a window of the floor check.
  CMovingRate window(limits::kInOrderWindowMs);
  window.sample(started, 0);
  slowLine_.begin(started);
  CURLcode rc = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      rc = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE) rc = msg->data.result;
      }
      break;
    }
    const std::uint64_t now = platform::tickCount64();
    // A stopping downloader waits for every request in flight: end them
    // now (what has arrived is written below), not at their limits.
    // Once a server is known to ignore Range, one connection reads it.
    if (shared.stopping.load() || (!inOrder_ && shared.rangesIgnored.load())) {
      rc = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    int waitMs = limits::kPollMs;
    rc = checkLimits(started, now, window, waitMs);
    if (rc != CURLE_OK) break;
    if (pausedWhileSlow(now, waitMs)) continue;
    if (curl_multi_poll(multi, nullptr, 0, std::max(waitMs, 1), nullptr) != CURLM_OK) {
      rc = CURLE_FAILED_INIT;
      break;
    }
  }
  // Mid-transfer this aborts it and closes its connection; after the end
  // the connection stays in the multi handle's cache for the next request.
  curl_multi_remove_handle(multi, curl_);
  return rc;
}

CURLcode CLibcurlTool::checkLimits(std::uint64_t started, std::uint64_t now, CMovingRate& window, int& waitMs) {
  if (!writer_->flushIfDue(now)) return CURLE_WRITE_ERROR;
  if (!inOrder_) {
    if (now - started >= limits::kRequestMs) return CURLE_OPERATION_TIMEDOUT;
    waitMs = static_cast<int>(std::min<std::uint64_t>(waitMs, started + limits::kRequestMs - now));
  } else {
    window.sample(now, received_);
    if (window.coveredMs() >= limits::kInOrderWindowMs &&
        window.bytesMoved() <
            limits::kFloorBytesPerSecond * static_cast<std::int64_t>(limits::kInOrderWindowMs / 1000)) {
      QMLOG << " Whole body slower than " << limits::kFloorBytesPerSecond << " bytes/s for " << limits::kInOrderWindowMs
            << " ms";
      return CURLE_OPERATION_TIMEDOUT;
    }
  }
  if (const std::uint64_t due = writer_->flushDue(); due > 0) {
    waitMs = static_cast<int>(std::min<std::uint64_t>(waitMs, due > now ? due - now : 0));
  }
  return CURLE_OK;
}

bool CLibcurlTool::pausedWhileSlow(std::uint64_t now, int waitMs) {
  if (!slowLine_.slow(now, received_)) return false;
  // A slow connection's socket is left alone for a pause (a wake ends it),
  // then read with what the pause gathered.
  std::unique_lock lock(pauseMutex_);
  pauseEnds_.wait_for(lock, std::chrono::milliseconds(std::min(waitMs, limits::kCoalesceMs)),
                      [this] { return woken_; });
  woken_ = false;
  return true;
}

bool CLibcurlTool::acceptRanged() {
  DownloadShared& shared = thread_->shared();
  const DownloadTask* task = thread_->segment();
  RangedAnswer& a = answer_;
  // Another version of the file: its ETag is not ours, or it answered our
  // If-Range with a whole body that does not name our tag.
  const bool otherTag = !shared.etag.empty() && !a.etag.empty() && !headertext::sameOpaqueTag(a.etag, shared.etag);
  const bool ifRangeFailed =
      !shared.validator.empty() && a.status == 200 && !headertext::sameOpaqueTag(a.etag, shared.validator);
  if (otherTag || ifRangeFailed) {
    a.otherEntity = true;
    QMLOG << " Answer names another file: ETag " << platform::printableText(a.etag) << " instead of "
          << platform::printableText(shared.etag.empty() ? shared.validator : shared.etag);
    return false;
  }
  const bool sameSize = a.contentLength < 0 || a.contentLength == shared.contentLength;
  // The whole file for a later range (or, from byte 0, the whole file of a
  // plan of several segments): the server ignores Range, and this body is
  // the file in order. Reading it on costs no new connection, which a
  // server serving one connection at a time would make wait.
  const bool laterRange = requestStart_ > 0;
  const bool wholeOfSeveral = shared.plan.size() > 1 && a.contentLength == shared.contentLength;
  if (a.status == 200 && sameSize && (laterRange || wholeOfSeveral)) {
    a.wholeBody = true;
    if (!shared.rangesIgnored.exchange(true)) {
      QMLOG << " Server ignores Range (200 with the whole body): one connection takes it in order from byte 0";
    }
    if (!shared.inOrderReader.exchange(true)) {
      switchToInOrder();
      return true;
    }
    return false;
  }
  const bool wholeFileFromStart = a.status == 200 && requestStart_ == 0;
  const bool requestedRange = a.status == 206 && a.rangeStart == requestStart_;
  // A range of a file of another size is not a piece of the planned file
  // (a header that understated the size would give a short file), and
  // neither is a whole body of another size from byte 0.
  const bool otherFile =
      (a.status == 206 && a.rangeTotal >= 0 && task->FileSize > 0 && a.rangeTotal != task->FileSize) ||
      (wholeFileFromStart && !sameSize);
  if ((!wholeFileFromStart && !requestedRange) || otherFile) {
    a.wholeBody = a.status == 200;
    QMLOG << " Answer is not the requested range, Task id: " << task->TaskId << " Status: " << a.status
          << " Content-Range from: " << a.rangeStart << " Requested from: " << requestStart_
          << " Content-Range total: " << a.rangeTotal << " Planned size: " << task->FileSize;
    return false;
  }
  return true;
}

void CLibcurlTool::switchToInOrder() {
  const DownloadShared& shared = thread_->shared();
  QMLOG << " Reading the whole body in order: (" << thread_->segment()->TaskId << ") 0-" << shared.contentLength - 1;
  inOrder_ = true;
  answer_.readInOrder = true;
  writer_->finish();
  writer_->beginInOrder(shared.plan, shared.contentLength);
}

bool CLibcurlTool::acceptInOrder() {
  const DownloadShared& shared = thread_->shared();
  const RangedAnswer& a = answer_;
  const bool sameSize = a.contentLength < 0 || a.contentLength == shared.contentLength;
  const bool sameFile = shared.etag.empty() || a.etag.empty() || headertext::sameOpaqueTag(a.etag, shared.etag);
  if (a.status != 200 || !sameSize || !sameFile) {
    QMLOG << " Whole body refused: Status: " << a.status << " Content-Length: " << a.contentLength
          << " ETag: " << platform::printableText(a.etag);
    return false;
  }
  return true;
}

std::size_t CLibcurlTool::downloadFunc(char* data, std::size_t size, std::size_t count, void* context) {
  auto* tool = static_cast<CLibcurlTool*>(context);
  const std::size_t total = size * count;
  if (tool->refused_) return 0;
  if (!tool->checked_) {
    tool->checked_ = true;
    // No encoding is ever asked for: an encoded body is not the file's bytes.
    bool accepted = !headertext::isTransformingEncoding(tool->answer_.encoding);
    if (!accepted) {
      QMLOG << " Answer refused: Content-Encoding " << platform::printableText(tool->answer_.encoding)
            << " was not asked for";
    } else {
      accepted = tool->inOrder_ ? tool->acceptInOrder() : tool->acceptRanged();
    }
    if (!accepted) {
      tool->refused_ = true;
      return 0;
    }
  }
  tool->received_ += static_cast<std::int64_t>(total);
  CSegmentWriter& writer = *tool->writer_;
  if (tool->inOrder_) {
    if (writer.takeInOrder(data, total)) return total;
    if (!writer.failed()) {
      QMLOG << " Whole body longer than planned: " << tool->thread_->shared().contentLength;
      writer.flush();
    }
    return 0;
  }
  DownloadTask* task = tool->thread_->segment();
  const std::size_t wanted = writer.takeRange(data, total);
  if (writer.failed()) return 0;
  if (wanted != total) {
    writer.flush();
    QMLOG << " Thread: " << task->TaskId << " Write Error. Task id：" << task->TaskId
          << " Download to:" << task->DownloadedPos.load() << " Receive:" << count << " Write:" << wanted
          << " Task EndPos:" << task->EndPos;
  }
  return wanted;
}

CURLcode CLibcurlTool::textRequest(const std::string& url, std::int64_t start, std::int64_t end, bool headerOnly,
                                   std::string& buffer) {
  buffer.clear();
  if (!curl_) return CURLE_FAILED_INIT;
  LimitedText sink{&buffer, end > start ? static_cast<std::size_t>(end - start) : 0};
  curl_easy_reset(curl_);
  platform::setCurlUrl(curl_, url);
  // Header text is searched with the header names as HTTP/1.1 servers spell
  // them; HTTP/2 would hand them over in lower case and nothing would match.
  curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  if (headerOnly) {
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_, CURLOPT_HEADER, 1L);
  }
  curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &appendText);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &sink);
  // Bounded: a silent server would otherwise hold the caller (and the whole
  // install road) for ever.
  curl_easy_setopt(curl_, CURLOPT_TIMEOUT, kRequestSeconds);
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, limits::kConnectSeconds);
  CURLcode rc = applyDefaults(curl_);
  if (rc != CURLE_OK) {
    figureError(rc);
    return rc;
  }
  rc = limitedResult(curl_easy_perform(curl_), sink);
  if (headerOnly) buffer = platform::withoutProxyChallenges(buffer);
  if (rc == CURLE_OK && headerOnly) {
    long status = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) rc = CURLE_HTTP_RETURNED_ERROR;
  }
  if (rc != CURLE_OK) figureError(rc);
  return rc;
}

CURLcode CLibcurlTool::httpGetHeader(const std::string& url, std::string& buffer) {
  return textRequest(url, 0, static_cast<std::int64_t>(kHeaderTextLimit), true, buffer);
}

CURLcode CLibcurlTool::httpGetContent(const std::string& url, std::int64_t start, std::int64_t end,
                                      std::string& buffer) {
  return textRequest(url, start, end, false, buffer);
}

CURLcode CLibcurlTool::httpPostContent(const std::string& url, const std::string& fields, std::string& response,
                                       const std::string& caPath) {
  static CurlGlobal global;
  CURL* curl = curl_easy_init();
  if (!curl) return CURLE_FAILED_INIT;
  platform::setCurlUrl(curl, url);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, fields.c_str());
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, nullptr);
  LimitedText sink{&response, response.size() + kPostAnswerLimit};
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendText);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  CURLcode rc = platform::applyCurlDefaults(curl, caPath);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 8L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  if (rc == CURLE_OK) rc = limitedResult(curl_easy_perform(curl), sink);
  curl_easy_cleanup(curl);
  return rc;
}

namespace {

// The log line of each libcurl result the engine names; others are logged
// with their number.
struct CurlErrorLine {
  int code;
  std::string_view line;
};
constexpr CurlErrorLine kCurlErrorLines[] = {
    {1, " ProtoControl Unsupport!"},
    {2, " Init Failed!"},
    {3, " Curl RemotePath Error"},
    {4, " libcurl InitFailed，Please Try again!"},
    {5, " Cannt resovlve proxy!"},
    {6, " cannt resovlve server!"},
    {7, " Curl Connect Server Error"},
    {8, " FTP服务器非法回复"},
    {9, " Acess Denied!"},
    {10, " FTP连接失败"},
    {11, " FTP服务器未知回复"},
    {12, " FTP连接超时"},
    {13, " Curl unknow error!"},
    {14, " Curl unknow error!"},
    {15, " 内部故障"},
    {16, " HTTP2错误"},
    {17, " FTP获取传输类型失败"},
    {18, " 服务器返回文件大小非法"},
    {22, " HTTP请求错误"},
    {23, " 接收数据错误"},
    {25, " 上传数据错误"},
    {26, " 本地文件读取错误"},
    {27, " 内存不足"},
    {28, " Curl Time out"},
    {30, " FTP端口失败"},
    {33, " 请求的数据范围错误"},
};

}  // namespace

int CLibcurlTool::figureError(int code) {
  for (const CurlErrorLine& known : kCurlErrorLines) {
    if (known.code == code) {
      QMLOG << known.line;
      return 1;
    }
  }
  QMLOG << " Curl Else Error: " << code;
  return 1;
}
