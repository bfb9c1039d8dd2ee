#include "engine/CLibcurlTool.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "engine/CDownloadThread.h"
#include "engine/HeaderText.h"
#include "log/Log.h"
#include "platform/CurlDefaults.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Tick.h"

namespace {

constexpr const char* kUserAgent =
    "User-Agent:Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/62.0.3202.75 Safari/537.36";
constexpr long kRequestSeconds = 10;
constexpr long kConnectSeconds = 3;
// libcurl's largest receive buffer: fewer, larger writes into the setup file.
constexpr long kReceiveBuffer = 512 * 1024;
constexpr std::size_t kHeaderTextLimit = 2000;
constexpr std::int64_t kMaxRetryAfterSeconds = 86400;
// The report answer is only logged; a server cannot make us hold more.
constexpr std::size_t kPostAnswerLimit = 64 * 1024;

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
  if (curl_) curl_easy_cleanup(curl_);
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
    a.validator.clear();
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
  } else if (std::string etag = headertext::etagOf(line); !etag.empty()) {
    a.validator = std::move(etag);  // a strong ETag wins over a date
  } else if (std::string date = headertext::lastModifiedOf(line); !date.empty() && a.validator.empty()) {
    a.validator = std::move(date);
  }
  return size * count;
}

int CLibcurlTool::progressFunc(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* tool = static_cast<CLibcurlTool*>(context);
  if (!tool->thread_) return 0;
  // A stopping downloader waits for every request in flight: end them now
  // (what has arrived is written below them), not at their time limit.
  if (tool->thread_->shared().stopping.load()) return 1;
  // A stream that pauses (a stall, a slow link) still shows its bytes:
  // what is gathered goes to the file once nothing new came for a while.
  if (!tool->gathered_.empty() && platform::tickCount64() - tool->lastGatherTick_ >= kIdleFlushMs &&
      !tool->flushGathered()) {
    return 1;
  }
  return 0;
}

CURLcode CLibcurlTool::httpDownloadContent(const std::string& url, std::int64_t start, std::int64_t end,
                                           CDownloadThread* thread) {
  if (!curl_) return CURLE_FAILED_INIT;
  const std::string range = std::to_string(start) + "-" + std::to_string(end);
  QMLOG << " Request Range: (" << thread->segment()->TaskId << ", " << static_cast<std::int32_t>(end - start) << ") "
        << range;
  thread_ = thread;
  requestStart_ = start;
  streamPos_ = start;
  inOrder_ = false;

  curl_slist* headers = curl_slist_append(nullptr, kUserAgent);
  // The bytes on disk belong to this version of the file: any other answers
  // with the whole (new) body, which is never written into a range.
  const std::string& validator = thread->shared().validator;
  if (!validator.empty()) headers = curl_slist_append(headers, ("If-Range: " + validator).c_str());
  curl_easy_reset(curl_);  // keeps the live connection for the next segment
  curl_easy_setopt(curl_, CURLOPT_RANGE, range.c_str());
  curl_easy_setopt(curl_, CURLOPT_TIMEOUT, kRequestSeconds);
  return performDownload(url, headers, false);
}

CURLcode CLibcurlTool::httpDownloadInOrder(const std::string& url, CDownloadThread* thread) {
  if (!curl_) return CURLE_FAILED_INIT;
  const DownloadShared& shared = thread->shared();
  QMLOG << " Request whole body in order: (" << thread->segment()->TaskId << ") 0-" << shared.contentLength - 1;
  thread_ = thread;
  requestStart_ = 0;
  streamPos_ = 0;
  inOrder_ = true;
  haveBelow_.clear();
  for (const DownloadTask* task : shared.plan) {
    const std::int64_t pos = task->DownloadedPos.load(std::memory_order_acquire);
    haveBelow_.push_back(pos == task->EndPos ? task->EndPos + 1 : pos);
  }

  curl_slist* headers = curl_slist_append(nullptr, kUserAgent);
  curl_easy_reset(curl_);
  curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  return performDownload(url, headers, true);
}

CURLcode CLibcurlTool::performDownload(const std::string& url, curl_slist* headers, bool inOrder) {
  answer_ = RangedAnswer{};
  checked_ = false;
  writeErrno_ = 0;
  gathered_.clear();
  gathered_.reserve(kWriteBuffer);
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
  platform::setCurlUrl(curl_, url);
  curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, inOrder ? &CLibcurlTool::inOrderFunc : &CLibcurlTool::downloadFunc);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &CLibcurlTool::headerFunc);
  curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &CLibcurlTool::progressFunc);
  curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(curl_, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  CURLcode rc = applyDefaults(curl_);
  if (rc != CURLE_OK) {
    figureError(rc);
  } else {
    rc = curl_easy_perform(curl_);
    // Whatever arrived before the end (a time-out included) is kept.
    if (!flushGathered() && rc == CURLE_OK) rc = CURLE_WRITE_ERROR;
    if (rc != CURLE_OK) figureError(rc);
  }
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  thread_ = nullptr;
  return rc;
}

namespace {

// DownloadedPos for a segment whose bytes are on disk up to (not including)
// cursor. It may lag one byte behind, never run ahead: the byte at EndPos
// belongs to every segment but the last, and saying EndPos before it has
// arrived would mark the segment complete without it.
std::int64_t publishedPos(const DownloadTask& task, std::int64_t cursor) {
  if (cursor > task.EndPos) return task.EndPos;
  if (cursor == task.EndPos && !task.LastSegment) return task.EndPos - 1;
  return cursor;
}

}  // namespace

bool CLibcurlTool::gather(const char* data, std::size_t bytes, std::int64_t pos) {
  if (bytes == 0) return true;
  if (!gathered_.empty() && gatheredPos_ + static_cast<std::int64_t>(gathered_.size()) != pos && !flushGathered()) {
    return false;
  }
  if (gathered_.empty()) gatheredPos_ = pos;
  gathered_.insert(gathered_.end(), data, data + bytes);
  lastGatherTick_ = platform::tickCount64();
  return gathered_.size() < kWriteBuffer || flushGathered();
}

bool CLibcurlTool::flushGathered() {
  if (gathered_.empty()) return writeErrno_ == 0;
  std::size_t written = 0;
  while (written < gathered_.size()) {
    const ssize_t n = ::pwrite(thread_->setupFile(), gathered_.data() + written, gathered_.size() - written,
                               static_cast<off_t>(gatheredPos_ + static_cast<std::int64_t>(written)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeErrno_ = n < 0 ? errno : ENOSPC;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  answer_.bytesWritten += static_cast<std::int64_t>(written);
  const std::int64_t end = gatheredPos_ + static_cast<std::int64_t>(written);
  if (written > 0) {
    std::lock_guard lock(thread_->writeMutex());
    if (!inOrder_) {
      DownloadTask* task = thread_->segment();
      task->DownloadedPos.store(publishedPos(*task, end), std::memory_order_release);
    } else {
      const auto& plan = thread_->shared().plan;
      const auto last = static_cast<std::int64_t>(plan.size()) - 1;
      for (std::int64_t i = std::min(gatheredPos_ / kSegmentSize, last); i <= last; ++i) {
        DownloadTask* task = plan[static_cast<std::size_t>(i)];
        if (task->StartPos >= end) break;
        task->DownloadedPos.store(publishedPos(*task, std::min(end, task->EndPos + 1)), std::memory_order_release);
      }
    }
  }
  const bool complete = written == gathered_.size();
  gathered_.clear();
  if (!complete) {
    QMLOG << " Setup file write failed: " << std::strerror(writeErrno_);
    // Retrying cannot make room (a full disk, a quota, a file-size limit):
    // the supervisor ends the download at once.
    if (writeErrno_ == ENOSPC || writeErrno_ == EDQUOT || writeErrno_ == EFBIG) thread_->reportDiskFull();
  }
  return complete;
}

std::size_t CLibcurlTool::downloadFunc(char* data, std::size_t size, std::size_t count, void* context) {
  auto* tool = static_cast<CLibcurlTool*>(context);
  CDownloadThread* thread = tool->thread_;
  DownloadTask* task = thread->segment();
  RangedAnswer& a = tool->answer_;
  const std::size_t total = size * count;

  if (!tool->checked_) {
    tool->checked_ = true;
    const bool wholeFileFromStart = a.status == 200 && tool->requestStart_ == 0;
    const bool requestedRange = a.status == 206 && a.rangeStart == tool->requestStart_;
    // A range of a file of another size is not a piece of the planned file
    // (a header that understated the size would give a short file).
    const bool otherFile = a.status == 206 && a.rangeTotal >= 0 && task->FileSize > 0 && a.rangeTotal != task->FileSize;
    if ((!wholeFileFromStart && !requestedRange) || otherFile) {
      a.wholeBody = a.status == 200;
      QMLOG << " Answer is not the requested range, Task id: " << task->TaskId << " Status: " << a.status
            << " Content-Range from: " << a.rangeStart << " Requested from: " << tool->requestStart_
            << " Content-Range total: " << a.rangeTotal << " Planned size: " << task->FileSize;
      return 0;
    }
  }

  // The stream position of this block.
  const std::int64_t pos = tool->streamPos_;
  // The last byte this segment may write: its EndPos, except for the last
  // segment, whose EndPos is the size itself (one past the file's last byte).
  const std::int64_t lastByte = task->FileSize > 0 ? std::min(task->EndPos, task->FileSize - 1) : task->EndPos;
  std::size_t wanted = total;
  if (pos + static_cast<std::int64_t>(total) > lastByte) {
    wanted = pos > lastByte ? 0 : static_cast<std::size_t>(lastByte - pos + 1);
  }
  tool->streamPos_ += static_cast<std::int64_t>(wanted);
  if (!tool->gather(data, wanted, pos)) return 0;
  if (wanted != total) {
    tool->flushGathered();
    QMLOG << " Thread: " << task->TaskId << " Write Error. Task id：" << task->TaskId
          << " Download to:" << task->DownloadedPos.load() << " Receive:" << count << " Write:" << wanted
          << " Task EndPos:" << task->EndPos;
  }
  return wanted;
}

std::size_t CLibcurlTool::inOrderFunc(char* data, std::size_t size, std::size_t count, void* context) {
  auto* tool = static_cast<CLibcurlTool*>(context);
  const DownloadShared& shared = tool->thread_->shared();
  RangedAnswer& a = tool->answer_;
  const std::size_t total = size * count;

  if (!tool->checked_) {
    tool->checked_ = true;
    const bool sameSize = a.contentLength < 0 || a.contentLength == shared.contentLength;
    const bool sameFile = shared.validator.empty() || a.validator == shared.validator;
    if (a.status != 200 || !sameSize || !sameFile) {
      QMLOG << " Whole body refused: Status: " << a.status << " Content-Length: " << a.contentLength
            << " Validator: " << a.validator;
      return 0;
    }
  }
  if (shared.plan.empty()) return 0;

  const auto last = static_cast<std::int64_t>(shared.plan.size()) - 1;
  std::size_t done = 0;
  while (done < total) {
    const std::int64_t pos = tool->streamPos_;
    if (pos >= shared.contentLength) {
      QMLOG << " Whole body longer than planned: " << shared.contentLength;
      tool->flushGathered();
      return done;
    }
    const std::int64_t index = std::min(pos / kSegmentSize, last);
    const DownloadTask& task = *shared.plan[static_cast<std::size_t>(index)];
    const std::int64_t segmentLast = std::min(task.EndPos, shared.contentLength - 1);
    const std::size_t piece = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(total - done), segmentLast - pos + 1));
    // Only the bytes the segment still lacks are written.
    const std::int64_t from = std::max(pos, tool->haveBelow_[static_cast<std::size_t>(index)]);
    const std::int64_t pieceEnd = pos + static_cast<std::int64_t>(piece);
    if (from < pieceEnd && !tool->gather(data + done + (from - pos), static_cast<std::size_t>(pieceEnd - from), from)) {
      return 0;
    }
    tool->streamPos_ = pieceEnd;
    done += piece;
  }
  return total;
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
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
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

int CLibcurlTool::figureError(int code) {
  switch (code) {
    case 1:
      QMLOG << " ProtoControl Unsupport!";
      break;
    case 2:
      QMLOG << " Init Failed!";
      break;
    case 3:
      QMLOG << " Curl RemotePath Error";
      break;
    case 4:
      QMLOG << " libcurl InitFailed，Please Try again!";
      break;
    case 5:
      QMLOG << " Cannt resovlve proxy!";
      break;
    case 6:
      QMLOG << " cannt resovlve server!";
      break;
    case 7:
      QMLOG << " Curl Connect Server Error";
      break;
    case 8:
      QMLOG << " FTP服务器非法回复";
      break;
    case 9:
      QMLOG << " Acess Denied!";
      break;
    case 10:
      QMLOG << " FTP连接失败";
      break;
    case 11:
      QMLOG << " FTP服务器未知回复";
      break;
    case 12:
      QMLOG << " FTP连接超时";
      break;
    case 13:
    case 14:
      QMLOG << " Curl unknow error!";
      break;
    case 15:
      QMLOG << " 内部故障";
      break;
    case 16:
      QMLOG << " HTTP2错误";
      break;
    case 17:
      QMLOG << " FTP获取传输类型失败";
      break;
    case 18:
      QMLOG << " 服务器返回文件大小非法";
      break;
    case 22:
      QMLOG << " HTTP请求错误";
      break;
    case 23:
      QMLOG << " 接收数据错误";
      break;
    case 25:
      QMLOG << " 上传数据错误";
      break;
    case 26:
      QMLOG << " 本地文件读取错误";
      break;
    case 27:
      QMLOG << " 内存不足";
      break;
    case 28:
      QMLOG << " Curl Time out";
      break;
    case 30:
      QMLOG << " FTP端口失败";
      break;
    case 33:
      QMLOG << " 请求的数据范围错误";
      break;
    default:
      QMLOG << " Curl Else Error: " << code;
      break;
  }
  return 1;
}
