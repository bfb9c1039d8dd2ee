// Helpers every test program may use: a private temporary folder that is
// removed afterwards, scoped environment variables and settings, file
// reading and writing.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qmtest {

// A fresh private folder (mode 0700) below $TMPDIR or /tmp, removed with its
// contents when the object goes away. path() ends with "/".
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + std::string(name); }

 private:
  std::string path_;
};

// Sets (or with nullopt unsets) an environment variable for the scope.
// Threads: make and end one only while no other thread may read the
// environment (a fixture member, or before the test starts what reads it):
// there is no setenv that is safe beside a getenv on another thread.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Overrides a platform setting for the scope.
class ScopedSetting {
 public:
  ScopedSetting(std::string key, std::string_view value);
  ~ScopedSetting();
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  std::string key_;
};

// Points the user's temporary folder and the registry store at a fresh
// folder for the scope, so a test never touches the real ones.
class IsolatedUserFolders {
 public:
  IsolatedUserFolders();
  const TempDir& root() const { return root_; }
  std::string tempFolder() const { return root_.path() + "tmp/"; }
  std::string registryFolder() const { return root_.path() + "registry/"; }

 private:
  TempDir root_;
  ScopedEnv tmpdir_;
  ScopedEnv cache_;
  ScopedEnv state_;
  ScopedSetting registry_;
};

std::string readFile(std::string_view path);
void writeFile(std::string_view path, std::string_view content);
// A forked child's wait status once it has ended; a child still running
// after the limit is killed and nullopt comes back.
std::optional<int> waitForChild(pid_t child, std::chrono::seconds limit);
// The file's content once it has any (another process writes it); empty when
// it has none within the limit.
std::string waitForFileContent(std::string_view path, std::chrono::milliseconds limit = std::chrono::seconds(5));
// The MD5 of bytes in lower-case hex, made with OpenSSL: a digest the tests
// do not take from the code they test.
std::string md5Hex(std::string_view bytes);

}  // namespace qmtest
