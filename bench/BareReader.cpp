// qm-bare-reader URL FILE SIZE: this machine's limit for a ranged download,
// the yardstick of bench/run.sh. Ten threads each fetch one contiguous tenth
// of the file with a single ranged GET and write it at its place in 4 MiB
// pieces, one writer in the kernel at a time (ten writers at once into one
// file spend most of their CPU spinning on its lock); no segments, no
// task-info file, no syncs, no checks beyond the status.
// Exit status 0 when every range arrived whole.
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 10;
constexpr std::size_t kPiece = std::size_t{4} * 1024 * 1024;
std::mutex oneWriter;

struct Range {
  int fd = -1;
  std::int64_t next = 0;  // file position of buffer[0]
  std::int64_t end = 0;   // one past the last byte
  std::vector<char> buffer;
  bool failed = false;
};

bool writeOut(Range& r) {
  std::lock_guard lock(oneWriter);
  std::size_t done = 0;
  while (done < r.buffer.size()) {
    const ssize_t n = ::pwrite(r.fd, r.buffer.data() + done, r.buffer.size() - done,
                               static_cast<off_t>(r.next + static_cast<std::int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  r.next += static_cast<std::int64_t>(done);
  r.buffer.clear();
  return true;
}

std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<Range*>(user);
  const std::size_t bytes = size * count;
  r->buffer.insert(r->buffer.end(), data, data + bytes);
  if (r->buffer.size() >= kPiece && !writeOut(*r)) return 0;
  return bytes;
}

void fetch(const std::string& url, Range& r) {
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.failed = true;
    return;
  }
  const std::string range = std::to_string(r.next) + "-" + std::to_string(r.end - 1);
  r.buffer.reserve(kPiece + std::size_t{512} * 1024);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r);
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  r.failed = rc != CURLE_OK || status != 206 || !writeOut(r) || r.next != r.end;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    // Standard error is the only place to tell; the exit code tells it too.
    (void)std::fprintf(stderr, "usage: qm-bare-reader URL FILE SIZE\n");
    return 64;
  }
  const std::string url = argv[1];
  const std::int64_t size = std::strtoll(argv[3], nullptr, 10);
  if (size <= 0) return 64;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror("open");
    return 1;
  }
  std::vector<Range> ranges(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    ranges[i].fd = fd;
    ranges[i].next = size * i / kThreads;
    ranges[i].end = size * (i + 1) / kThreads;
    threads.emplace_back([&url, &r = ranges[i]] { fetch(url, r); });
  }
  int failed = 0;
  for (int i = 0; i < kThreads; ++i) {
    threads[i].join();
    failed += ranges[i].failed ? 1 : 0;
  }
  ::close(fd);
  curl_global_cleanup();
  if (failed) (void)std::fprintf(stderr, "qm-bare-reader: %d ranges failed\n", failed);
  return failed ? 1 : 0;
}
