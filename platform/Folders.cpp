#include "platform/Folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "brand/Brand.h"
#include "platform/Settings.h"
#include "platform/TrustedPath.h"

namespace platform {
namespace {

std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// The account's home folder from the user database; getpwuid_r, since any
// thread may ask for a folder.
std::string accountHome() {
  for (std::size_t size = std::size_t{16} * 1024; size <= std::size_t{1024} * 1024; size *= 4) {
    std::vector<char> buffer(size);
    passwd entry{};
    passwd* found = nullptr;
    const int rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (rc != ERANGE) return rc == 0 && found != nullptr && found->pw_dir != nullptr ? found->pw_dir : std::string();
  }
  return {};
}

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  return accountHome();
}

// The fallback is appended as it stands, so it must bring its own final slash. A relative value in
// the variable is ignored: XDG_CACHE_HOME=cache with HOME=/home/u gives /home/u/.cache/.
std::string xdgFolder(const char* variable, const char* fallbackBelowHome) {
  if (const char* value = std::getenv(variable); value && *value == '/') return withSlash(value);
  const std::string home = homeFolder();
  if (home.empty()) return {};
  return withSlash(home) + fallbackBelowHome;
}

}  // namespace

bool runningAsRoot() {
  return geteuid() == 0;
}

bool fileExists(std::string_view path) {
  struct stat st {};
  return stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(std::string_view path) {
  struct stat st {};
  return stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Walks the path one slash at a time: for /a/b the prefixes are the empty text, which is skipped,
// then /a and /a/b. A folder that exists already keeps its mode.
bool createDirectories(std::string_view path, unsigned mode) {
  if (path.empty()) return false;
  std::string current;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    const std::size_t next = path.find('/', pos);
    const std::size_t end = next == std::string_view::npos ? path.size() : next;
    current.assign(path.substr(0, end));
    if (!current.empty() && !directoryExists(current)) {
      // EEXIST may mean that another process made the folder meanwhile, or that a file is in the
      // way; the check at the end tells them apart.
      if (mkdir(current.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    if (next == std::string_view::npos) break;
    pos = next + 1;
  }
  return directoryExists(path);
}

bool isPrivateDirectory(std::string_view path) {
  struct stat st {};
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (lstat(p.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

std::string userTempFolder() {
  // Private all the way up: a folder of ours inside one that another user
  // owns (a HOME or TMPDIR of theirs) could be swapped by them at any time.
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/' && isPrivateDirectory(tmp) && isTrustedPath(tmp)) {
    return withSlash(tmp);
  }
  const std::string cache = xdgFolder("XDG_CACHE_HOME", ".cache/");
  if (cache.empty()) return {};
  // Nothing is made inside a folder that would not pass below (another
  // user's HOME): the nearest one that exists must pass already.
  std::string existing = cache;
  while (existing.size() > 1 && !directoryExists(existing))
    existing.erase(existing.find_last_of('/', existing.size() - 2) + 1);
  if (!isTrustedPath(existing)) return {};
  // Named without the final "/" wherever a link must not be followed: a
  // trailing slash makes lstat and O_NOFOLLOW look through a link.
  const std::string bare = cache + brand::kPrivateFolder;
  const std::string folder = bare + "/";
  createDirectories(cache, 0700);
  if (mkdir(bare.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Our own folder that others may enter is tightened, but only through a
  // descriptor of the folder itself: never through a link to someone else's.
  const int fd = open(bare.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) != 0) {
      fchmod(fd, 0700);
    }
    close(fd);
  }
  return isPrivateDirectory(folder) && isTrustedPath(folder) ? folder : std::string();
}

std::string programFilesFolder() {
  const std::string chosen = setting(settings::kProgramsDir);
  if (!chosen.empty()) return withSlash(chosen);
  if (runningAsRoot()) return "/opt/";
  const std::string home = homeFolder();
  return home.empty() ? std::string() : withSlash(home) + ".local/opt/";
}

std::string userStateFolder() {
  const std::string state = xdgFolder("XDG_STATE_HOME", ".local/state/");
  if (state.empty()) return {};
  std::string folder = state + brand::kPrivateFolder + "/";
  createDirectories(folder, 0700);
  return folder;
}

std::string userConfigFolder() {
  const std::string config = xdgFolder("XDG_CONFIG_HOME", ".config/");
  return config.empty() ? std::string() : config + brand::kPrivateFolder + "/";
}

std::string ownProgramPath() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the text is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string ownProgramFolder() {
  const std::string path = ownProgramPath();
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace platform
