// The test product's main program ("BrevioVideoEditor.exe"): records that it
// ran by appending one line to the file named by $QM_TESTPRODUCT_RECORD,
// else to "BrevioVideoEditor.ran" beside itself. The line holds the pid, the
// working folder and the arguments, each argument in [brackets].
// $QM_TESTPRODUCT_LINGER_MS keeps it running that long (at most 5 minutes),
// for tests that need the product to be running.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Folders.h"
#include "platform/Text.h"

int main(int argc, char** argv) {
  const char* record = std::getenv("QM_TESTPRODUCT_RECORD");
  const std::string path = record != nullptr && *record != '\0' ? std::string(record)
                                                                : platform::ownProgramFolder() + QM_PROCESS_STEM ".ran";
  char cwd[4096] = "?";
  if (::getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '?', cwd[1] = '\0';
  std::string line = "ran pid=" + std::to_string(::getpid()) + " cwd=" + cwd + " args=";
  for (int i = 1; i < argc; ++i) line += std::string("[") + argv[i] + "]";
  line += "\n";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);

  if (const char* linger = std::getenv("QM_TESTPRODUCT_LINGER_MS")) {
    const auto ms = std::clamp<std::int64_t>(platform::toInt64OrZero(linger), 0, 300000);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  return written ? 0 : 1;
}
