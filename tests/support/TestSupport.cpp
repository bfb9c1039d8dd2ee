#include "TestSupport.h"

#include <openssl/evp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/Settings.h"

namespace qmtest {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the X's inside this string, so afterwards
  // pattern holds the real folder name.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/qmtest-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern + "/";
}

TempDir::~TempDir() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // The old value is copied before the change, because setenv may invalidate the pointer getenv
  // returned. An unset variable leaves old_ empty and is unset again at the end.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  // NOLINTBEGIN(concurrency-mt-unsafe): tests steer the program through its environment and no setenv is
  // thread-safe; the header says where a ScopedEnv may be made
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
  // NOLINTEND(concurrency-mt-unsafe)
}

ScopedSetting::ScopedSetting(std::string key, std::string_view value) : key_(std::move(key)) {
  platform::overrideSetting(key_, value);
}

ScopedSetting::~ScopedSetting() {
  platform::overrideSetting(key_, "");
}

namespace {
// Returns the path so that the folder can be created inside an initializer list, before the
// variable points to it.
std::string makePrivate(const std::string& path) {
  mkdir(path.c_str(), 0700);
  return path;
}
}  // namespace

// Relies on root_ being declared first: its path exists when the other members are built, and it
// is destroyed last, after the variables have been put back.
IsolatedUserFolders::IsolatedUserFolders()
    : tmpdir_("TMPDIR", makePrivate(root_.path() + "tmp")),
      cache_("XDG_CACHE_HOME", makePrivate(root_.path() + "cache")),
      state_("XDG_STATE_HOME", makePrivate(root_.path() + "state")),
      registry_("registry_dir", root_.path() + "registry/") {}

// A file that is missing or cannot be opened reads as an empty string, which waitForFileContent
// relies on while polling.
std::string readFile(std::string_view path) {
  std::ifstream in{std::string(path), std::ios::binary};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<int> waitForChild(pid_t child, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    // WNOHANG returns 0 while the child still runs. An error other than an interrupted call, such
    // as no such child, ends the wait with nullopt.
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return status;
    if (done < 0 && errno != EINTR) return std::nullopt;
    // Checked after waitpid, so a child that has already ended is reported even with a limit of
    // zero.
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);  // prompt after SIGKILL
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string waitForFileContent(std::string_view path, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    std::string text = readFile(path);
    if (!text.empty()) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last read catches content that arrived during the final sleep, and gives a zero limit a
  // single try.
  return readFile(path);
}

void writeFile(std::string_view path, std::string_view content) {
  std::ofstream out{std::string(path), std::ios::binary | std::ios::trunc};
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("EVP_Digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first, so the byte 0x0a becomes "0a"; the 16 bytes of an MD5 give 32 characters.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xf];
  }
  return hex;
}

}  // namespace qmtest
