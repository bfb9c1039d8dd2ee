// qm-claim-check TASKINFO SETUP SOURCE: checks that every byte the task-info
// file claims (each segment from StartPos up to DownloadedPos; the whole
// segment once DownloadedPos reaches EndPos) is in SETUP and equal to the
// same byte of SOURCE. Prints the number of claimed bytes; exit status 0
// when all of them are right, 1 when one is not, 2 when a file is unusable.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/TaskInfoFile.h"

namespace {

bool readAt(int fd, std::int64_t pos, std::vector<char>& out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(pos + done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    // Standard error is the only place to tell; the exit code tells it too.
    (void)std::fprintf(stderr, "usage: qm-claim-check TASKINFO SETUP SOURCE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  taskinfo::Document doc;
  if (!in || !taskinfo::parse(text.str(), doc)) {
    (void)std::fprintf(stderr, "qm-claim-check: %s is no task-info file\n", argv[1]);
    return 2;
  }
  const int setup = ::open(argv[2], O_RDONLY | O_CLOEXEC);
  const int source = ::open(argv[3], O_RDONLY | O_CLOEXEC);
  if (setup < 0 || source < 0) {
    (void)std::fprintf(stderr, "qm-claim-check: cannot open the files\n");
    return 2;
  }
  std::int64_t claimed = 0;
  int wrong = 0;
  for (const taskinfo::Segment& s : doc.Tasks) {
    const bool last = s.EndPos == doc.ContentLength;
    std::int64_t end = s.DownloadedPos;  // one past the last claimed byte
    if (s.DownloadedPos == s.EndPos) end = last ? doc.ContentLength : s.EndPos + 1;
    if (end <= s.StartPos) continue;
    std::vector<char> got(static_cast<std::size_t>(end - s.StartPos));
    std::vector<char> want(got.size());
    claimed += end - s.StartPos;
    if (!readAt(setup, s.StartPos, got) || !readAt(source, s.StartPos, want) || got != want) {
      std::printf("segment %d claims bytes %lld-%lld that the file does not hold\n", s.TaskId,
                  static_cast<long long>(s.StartPos), static_cast<long long>(end - 1));
      ++wrong;
    }
  }
  ::close(setup);
  ::close(source);
  std::printf("claimed %lld bytes, %d segments wrong\n", static_cast<long long>(claimed), wrong);
  return wrong == 0 ? 0 : 1;
}
