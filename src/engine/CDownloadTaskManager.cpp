#include "engine/CDownloadTaskManager.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/CLibcurlTool.h"
#include "engine/HeaderText.h"
#include "engine/TaskInfoFile.h"
#include "events/EventCatalogue.h"
#include "events/IEventSink.h"
#include "log/Log.h"
#include "platform/BootId.h"
#include "platform/CurlDefaults.h"
#include "platform/DiskSpace.h"
#include "platform/Text.h"

namespace {

// Servers may answer with a relative Location ("/file.exe"); it means the
// same host, so it is made absolute against the address that gave it.
std::string resolveAgainst(const std::string& base, const std::string& target) {
  // libcurl resolves a relative address set over an existing one: base path "/a/b.exe" with target
  // "c.exe" becomes "/a/c.exe" on the same host. If a step fails, the target is returned
  // unchanged.
  CURLU* url = curl_url();
  std::string result = target;
  char* text = nullptr;
  if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_URL, target.c_str(), 0) == CURLUE_OK &&
      curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) {
    result = text;
  }
  curl_free(text);
  curl_url_cleanup(url);
  return result;
}

}  // namespace

CDownloadTaskManager::CDownloadTaskManager(std::string downloadUrl, std::string setupFilePath, std::string taskInfoPath)
    : taskInfoPath_(std::move(taskInfoPath)),
      downloadUrl_(std::move(downloadUrl)),
      setupFilePath_(std::move(setupFilePath)),
      givenUrl_(downloadUrl_),
      saver_(taskInfoPath_) {}

// An empty list counts as finished, so the answer has meaning only once a plan exists.
bool CDownloadTaskManager::allTasksFinished() const {
  for (const auto& task : tasks_) {
    if (task->TaskStatus.load() != STATUS_FINISHED) return false;
  }
  return true;
}

// The + 1 counts both ends of the range: a segment from 0 with DownloadedPos at 1048575 gives
// 1048576 bytes.
std::int64_t CDownloadTaskManager::downloadedBytes() const {
  std::int64_t sum = 0;
  for (const auto& task : tasks_) sum += task->DownloadedPos.load(std::memory_order_acquire) - task->StartPos + 1;
  return sum;
}

std::int64_t CDownloadTaskManager::receivedBytes() const {
  std::int64_t sum = 0;
  for (const auto& task : tasks_) {
    const std::int64_t pos = std::max(task->ReceivedPos.load(std::memory_order_acquire),
                                      task->DownloadedPos.load(std::memory_order_acquire));
    sum += pos - task->StartPos + 1;
  }
  return sum;
}

std::int32_t CDownloadTaskManager::totalRequestTimes() const {
  std::int32_t sum = 0;
  for (const auto& task : tasks_) sum += task->RequestTimes.load();
  return sum;
}

std::int64_t CDownloadTaskManager::addDownloadTime(std::int32_t milliseconds) {
  DownloadTime += milliseconds;
  return DownloadTime;
}

int CDownloadTaskManager::resetTasks() {
  clearTasks();
  DownloadTime = 0;
  ContentLength = 0;
  return 1;
}

std::int64_t CDownloadTaskManager::sizeOfAnswer(const std::string& text) {
  remoteEtag_ = headertext::entityTag(headertext::lastValue(text, "ETag"));
  // No encoding is ever asked for: an encoded answer's length is not the
  // file's size, and its body would not be the file.
  const std::string coding = headertext::lastValue(text, "Content-Encoding");
  if (headertext::isTransformingEncoding(coding)) {
    QMLOG << " Size refused: Content-Encoding " << platform::printableText(coding) << " was not asked for";
    return 0;
  }
  return headertext::contentLength(text);
}

std::int64_t CDownloadTaskManager::getContentLength(CURLcode& rc) {
  rc = CURLE_OK;
  remoteEtag_.clear();
  CLibcurlTool tool;
  std::string text;
  std::int64_t size = 0;
  for (int pass = 0;; ++pass) {
    rc = tool.httpGetHeader(downloadUrl_, text);
    // An error answer (404 page, 500) describes itself, not the file.
    if (rc == CURLE_HTTP_RETURNED_ERROR) break;
    const std::optional<std::string> target = headertext::location(text);
    if (!target) {
      size = sizeOfAnswer(text);
      break;
    }
    // A redirect loop or a cut-off Location line would make another pass
    // forever: give up with no size, which counts as a failed try.
    if (target->empty() || pass + 1 >= kMaxRedirectPasses) {
      QMLOG << " Redirect not followed: " << (target->empty() ? "unusable Location" : "too many passes");
      size = 0;
      break;
    }
    const std::string next = resolveAgainst(downloadUrl_, *target);
    if (!platform::redirectAllowed(downloadUrl_, next)) {
      QMLOG << " Redirect not followed: from https to " << platform::printableText(next);
      size = 0;
      break;
    }
    // "Location:" is also found inside "Content-Location:", which names the
    // answer's own address: that is no redirect, and this answer has the size.
    if (next == downloadUrl_) {
      size = sizeOfAnswer(text);
      break;
    }
    downloadUrl_ = next;
  }
  QMLOG << " Get Contentlength = " << size;
  return size;
}

errorcode CDownloadTaskManager::generateDownloadTask(const std::string& label, IEventSink* events) {
  std::string entries[kContentLengthTries];
  int used = 0;
  std::int64_t size = 0;
  for (int attempt = 0; attempt < kContentLengthTries; ++attempt) {
    CURLcode rc = CURLE_OK;
    size = getContentLength(rc);
    if (size > 0) {
      entries[used++] = "Success";
      break;
    }
    entries[used++] = "error:" + std::to_string(static_cast<int>(rc));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (int i = used; i < kContentLengthTries; ++i) entries[i] = "Null";
  if (!label.empty()) {
    std::string joined = entries[0];
    for (int i = 1; i < kContentLengthTries; ++i) joined += "/" + entries[i];
    if (events) events->SendEvent(events::kGetSizeCategory, label, joined);
    QMLOG << " GetSize: " << label << ", " << joined;
  }
  if (size <= 0) {
    QMLOG << " [Error]: "
          << "Get ContentLength Fail, tried 5 times";
    return EC_CONTENT_LENGTH_FAIL;
  }
  if (!fitsDownloadFolder(size)) return EC_DISK_SPACE_FAIL;
  ContentLength = size;
  std::int64_t n = size / kSegmentSize;
  if (n == 0) n = 1;
  TasksCount = static_cast<std::int32_t>(n);
  for (std::int64_t k = 1; k <= n; ++k) {
    auto task = std::make_unique<DownloadTask>();
    task->StartPos = (k - 1) * kSegmentSize;
    task->DownloadedPos.store(task->StartPos);
    task->ReceivedPos.store(task->StartPos);
    task->EndPos = k == n ? size : k * kSegmentSize - 1;
    task->TaskStatus.store(STATUS_NEW);
    task->RemotePath = downloadUrl_;
    task->LocalPath = setupFilePath_;
    task->TaskId = static_cast<std::int32_t>(k);
    addTask(std::move(task));
  }
  markLastSegment();
  return EC_SUCCESS;
}

errorcode CDownloadTaskManager::loadDownloadTask(const std::string& label, IEventSink* events) {
  loadedFromFile_ = false;
  ifRange_.clear();
  etag_.clear();
  keptEtag_.clear();
  if (taskInfoExists()) {
    readTaskInfo();
    int check = checkTaskInfo();
    // Asked whatever the size said: a plan made for another address is not
    // this download's, and the user hears so.
    if (!madeForThisAddress()) check = 4;
    if (check == 1) check = checkResumeRules();
    if (check == 1) {
      markLastSegment();
      loadedFromFile_ = true;
      QMLOG << " Load tasks from file success!";
      if (validatorFileInUse()) {
        // If-Range only with the tag the bytes on disk were fetched under,
        // and only while the server still names it as strong: with a weak
        // tag or a date it may answer any range with the whole body.
        if (!keptEtag_.empty() && remoteEtag_ == keptEtag_) ifRange_ = keptEtag_;
        etag_ = remoteEtag_.empty() ? keptEtag_ : remoteEtag_;
        if (headertext::isStrongTag(remoteEtag_)) keptEtag_ = remoteEtag_;
        keepValidator(platform::bootId());
      }
      return EC_SUCCESS;
    }
    QMLOG << " taskinfo file error";
    resetTasks();
  }
  const errorcode rc = generateDownloadTask(label, events);
  if (rc == EC_SUCCESS && validatorFileInUse()) {
    etag_ = remoteEtag_;
    keptEtag_ = headertext::isStrongTag(remoteEtag_) ? remoteEtag_ : std::string();
    keepValidator(platform::bootId());
  }
  return rc;
}

bool CDownloadTaskManager::madeForThisAddress() {
  if (!onOtherAddress_) return true;
  for (const auto& task : tasks_) {
    // Where the given address leads now (after the header request's
    // redirects) or the address itself.
    if (task->RemotePath == downloadUrl_ || task->RemotePath == givenUrl_) continue;
    QMLOG << " Task info made for another address: " << platform::printableText(task->RemotePath) << ", downloading "
          << platform::printableText(givenUrl_) << " afresh";
    onOtherAddress_(task->RemotePath);
    return false;
  }
  return true;
}

int CDownloadTaskManager::checkResumeRules() {
  if (!validatorFileInUse()) return 1;
  std::ifstream in(validatorPath_, std::ios::binary);
  std::string kept;
  std::string bootLine;
  std::getline(in, kept);
  std::getline(in, bootLine);
  // A date kept by an earlier version is no tag: nothing to compare.
  kept = headertext::entityTag(kept);
  keptEtag_ = headertext::isStrongTag(kept) ? kept : std::string();
  // The same size is no proof of the same file: bytes of the old one
  // would be mixed with the new one's. A tag the server now gives weak
  // (a file it just touched) still names the same entity.
  if (!keptEtag_.empty() && !remoteEtag_.empty() && !headertext::sameOpaqueTag(keptEtag_, remoteEtag_)) {
    QMLOG << " Remote file changed since the last run (ETag " << platform::printableText(remoteEtag_) << ", kept "
          << platform::printableText(keptEtag_) << "): downloading afresh";
    return 2;
  }
  // Saved without a sync in a boot that has ended: what it claims may
  // never have left the page cache.
  if (!bootLine.empty() && bootLine != platform::bootId() && !allTasksFinished()) {
    QMLOG << " The machine restarted after the last save of " << platform::printableText(taskInfoPath_)
          << ": the bytes it claims may not be on disk, downloading afresh";
    return 3;
  }
  return 1;
}

void CDownloadTaskManager::keepValidator(const std::string& bootLine) {
  // Written (synced) before any byte of this run is claimed, so a restart
  // of the machine is seen even when the task-info file outlives it.
  if (!taskinfo::writeAtomically(validatorPath_, keptEtag_ + "\n" + bootLine + "\n")) {
    QMLOG << " Validator not kept: " << validatorPath_;
  }
}

// Copies plain values, so the document can be written while workers go on. LastSegment and
// FileSize are left out because markLastSegment derives them from ContentLength.
taskinfo::Document CDownloadTaskManager::snapshot() const {
  taskinfo::Document doc;
  doc.TasksCount = TasksCount;
  doc.ContentLength = ContentLength;
  doc.DownloadTime = DownloadTime;
  doc.Tasks.reserve(tasks_.size());
  for (const auto& task : tasks_) {
    taskinfo::Segment s;
    s.StartPos = task->StartPos;
    s.EndPos = task->EndPos;
    s.DownloadedPos = task->DownloadedPos.load(std::memory_order_acquire);
    s.RemotePath = task->RemotePath;
    s.LocalPath = task->LocalPath;
    s.TaskStatus = task->TaskStatus.load();
    s.TaskId = task->TaskId;
    s.RequestTimes = task->RequestTimes.load();
    doc.Tasks.push_back(std::move(s));
  }
  return doc;
}

int CDownloadTaskManager::saveTaskInfo() {
  saver_.saveNow(snapshot());
  return 1;
}

int CDownloadTaskManager::saveTaskInfoDurably() {
  if (!validatorFileInUse()) return saveTaskInfo();
  saver_.saveNow(snapshot(), true);
  keepValidator("");
  return 1;
}

int CDownloadTaskManager::saveTaskInfoLater() {
  saver_.saveLater(snapshot());
  return 1;
}

int CDownloadTaskManager::readTaskInfo() {
  std::ifstream in(taskInfoPath_, std::ios::binary);
  if (!in) return 1;
  std::ostringstream text;
  text << in.rdbuf();
  taskinfo::Document doc;
  doc.TasksCount = TasksCount;
  doc.ContentLength = ContentLength;
  doc.DownloadTime = DownloadTime;
  if (!taskinfo::parse(text.str(), doc)) return 1;
  TasksCount = doc.TasksCount;
  ContentLength = doc.ContentLength;
  DownloadTime = doc.DownloadTime;
  for (const taskinfo::Segment& s : doc.Tasks) {
    auto task = std::make_unique<DownloadTask>();
    task->StartPos = s.StartPos;
    task->EndPos = s.EndPos;
    task->DownloadedPos.store(s.DownloadedPos);
    task->ReceivedPos.store(s.DownloadedPos);
    task->RemotePath = s.RemotePath;
    task->LocalPath = s.LocalPath;
    task->TaskStatus.store(s.TaskStatus);
    task->TaskId = s.TaskId;
    addTask(std::move(task));
  }
  return 1;
}

int CDownloadTaskManager::checkTaskInfo() {
  CURLcode rc = CURLE_OK;
  // This sends a request and may change downloadUrl_ and remoteValidator_, so the check is more
  // than a read.
  if (getContentLength(rc) != ContentLength) return 2;
  std::int64_t expected = 0;
  std::int64_t claimed = 0;
  for (const auto& task : tasks_) {
    const std::int64_t start = (static_cast<std::int64_t>(task->TaskId) - 1) * kSegmentSize;
    // Comparing with both the id and the end of the previous segment refuses gaps, repeats and
    // wrong order: id 3 right after id 1 starts at 2097152 where 1048576 is expected.
    if (task->StartPos != start || task->StartPos != expected) return 3;
    const std::int64_t pos = task->DownloadedPos.load();
    if (pos < task->StartPos || pos > task->EndPos) return 3;
    const bool last = task->EndPos == ContentLength;
    // Finds how long the setup file must be. A full segment's position is its last byte, so
    // 1048575 needs 1048576 bytes; a partly filled one, or the last, needs just its position. The
    // maximum counts because segments may advance side by side, and an untouched segment claims
    // nothing.
    if (pos > task->StartPos) claimed = std::max(claimed, pos == task->EndPos && !last ? pos + 1 : pos);
    expected = task->EndPos + 1;
  }
  // Refuses a plan that stops short. An empty one fails too, as expected is still 0.
  if (expected != ContentLength + 1) return 3;
  // Progress is only worth trusting while the setup file still holds it.
  struct stat st {};
  // A setup file that is missing counts as 0 bytes, so any claimed progress is refused.
  const std::int64_t onDisk = ::stat(setupFilePath_.c_str(), &st) == 0 ? st.st_size : 0;
  if (onDisk < claimed) return 3;
  return 1;
}

bool CDownloadTaskManager::fitsDownloadFolder(std::int64_t size) const {
  const std::size_t slash = setupFilePath_.rfind('/');
  std::string folder = slash == std::string::npos ? std::string("./") : setupFilePath_.substr(0, slash + 1);
  // A relative file ("out/f.bin") lives under the working folder.
  if (folder.front() != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) folder = std::string(cwd) + "/" + folder;
  }
  const std::optional<std::uint64_t> available = platform::availableDiskBytes(folder);
  // The bytes an earlier file holds are given back when the new plan
  // overwrites it.
  struct stat st {};
  const std::uint64_t reusable =
      ::stat(setupFilePath_.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  const bool countable = size / kSegmentSize <= std::numeric_limits<std::int32_t>::max();
  if (countable && !available) {
    // Not knowing is no reason to refuse: a full disk still ends the
    // download at its first failed write.
    QMLOG << " Free space unknown in " << platform::printableText(folder) << ": planning " << size << " bytes";
    return true;
  }
  if (countable && static_cast<std::uint64_t>(size) <= *available + reusable) return true;
  QMLOG << " [Error]: "
        << "Not enough space for " << size << " bytes in " << folder << ", available "
        << (available ? std::to_string(*available + reusable) : std::string("unknown"));
  return false;
}

bool CDownloadTaskManager::taskInfoExists() const {
  return ::access(taskInfoPath_.c_str(), R_OK) == 0;
}

// Needed after planning and after loading alike; ContentLength must already hold the size, as the
// comparison picks out the last segment by it.
void CDownloadTaskManager::markLastSegment() {
  for (const auto& task : tasks_) {
    task->LastSegment = task->EndPos == ContentLength;
    task->FileSize = ContentLength;
  }
}
