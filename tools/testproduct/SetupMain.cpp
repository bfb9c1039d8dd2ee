// The test product's setup program. It honours the silent-setup arguments
// the installer passes (each one argv entry):
//   /VERYSILENT /SP- /NORESTART /DIR=FOLDER/ /LANG=CODE /LOG=PATH
// installs the main program it carries (BrevioVideoEditor.exe) into FOLDER,
// writes the uninstall key "{Brevio Video Editor}_is1" into the registry
// store (whose folder it takes from $QM_REGISTRY_DIR like every program of
// ours), writes its log to PATH and exits 0.
//
// Built three times: the working setup, one that fails (exit 3, nothing
// installed) and one that hangs (until killed, at most
// $QM_TESTPRODUCT_HANG_MS, default 3 minutes, never above 5). With
// $QM_TESTPRODUCT_NETFRAME set it also installs a NetFrameCheck.db that
// requires that runtime version.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/Text.h"

extern "C" const unsigned char qm_testproduct_payload[];
extern "C" const unsigned char qm_testproduct_payload_end[];

namespace {

// The brand's product names (set by the build).
constexpr const char* kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{" QM_PRODUCT_NAME "}_is1";
constexpr const char* kMainProgram = QM_PROCESS_NAME;

enum class Mode { Install, Fail, Hang };
#ifndef QM_SETUP_MODE
#define QM_SETUP_MODE Install
#endif
constexpr Mode kMode = Mode::QM_SETUP_MODE;

class SetupLog {
 public:
  explicit SetupLog(const std::string& path) {
    if (!path.empty()) file_ = std::fopen(path.c_str(), "ae");
  }
  ~SetupLog() {
    if (file_ != nullptr) (void)std::fclose(file_);  // every line is flushed already
  }
  SetupLog(const SetupLog&) = delete;
  SetupLog& operator=(const SetupLog&) = delete;
  void line(const std::string& text) {
    if (file_ == nullptr) return;
    // The log is for whoever reads it after the run; the exit code is the result.
    (void)std::fputs(text.c_str(), file_);
    (void)std::fputc('\n', file_);
    (void)std::fflush(file_);
  }

 private:
  std::FILE* file_ = nullptr;
};

std::string unquote(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return std::string(text);
}

bool writeFile(const std::string& path, const void* data, std::size_t size, mode_t mode) {
  const std::string temp = path + ".part";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  const bool ok = ::write(fd, data, size) == static_cast<ssize_t>(size);
  ::close(fd);
  return ok && ::rename(temp.c_str(), path.c_str()) == 0;
}

// What the installer's command line asks for.
struct Arguments {
  bool verySilent = false;
  std::string dir;
  std::string lang;
  std::string logPath;
};

Arguments parseArguments(const std::vector<std::string>& args) {
  Arguments parsed;
  for (const std::string& a : args) {
    if (a == "/VERYSILENT")
      parsed.verySilent = true;
    else if (a.starts_with("/DIR="))
      parsed.dir = unquote(std::string_view(a).substr(5));
    else if (a.starts_with("/LANG="))
      parsed.lang = a.substr(6);
    else if (a.starts_with("/LOG="))
      parsed.logPath = unquote(std::string_view(a).substr(5));
  }
  return parsed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  Arguments asked = parseArguments(args);
  std::string& dir = asked.dir;
  SetupLog log(asked.logPath);
  std::string received = "Arguments:";
  for (const std::string& a : args) received += " [" + a + "]";
  log.line("Setup started: " + std::string(argv[0]));
  log.line(received);

  if (kMode == Mode::Fail) {
    log.line("Setup fails on purpose");
    return 3;
  }
  if (kMode == Mode::Hang) {
    log.line("Setup hangs on purpose");
    const char* hang = std::getenv("QM_TESTPRODUCT_HANG_MS");
    const auto limit = std::chrono::milliseconds(
        std::clamp<std::int64_t>(hang != nullptr ? platform::toInt64OrZero(hang) : 180000, 0, 300000));
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 4;
  }
  if (!asked.verySilent || dir.empty()) {
    log.line("This test setup has no window: /VERYSILENT and /DIR= are required");
    return 2;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (!platform::createDirectories(dir)) {
    log.line("Cannot create " + dir);
    return 5;
  }
  const auto size = static_cast<std::size_t>(qm_testproduct_payload_end - qm_testproduct_payload);
  if (!writeFile(dir + "/" + kMainProgram, qm_testproduct_payload, size, 0755)) {
    log.line("Cannot write " + dir + "/" + kMainProgram);
    return 5;
  }
  if (const char* net = std::getenv("QM_TESTPRODUCT_NETFRAME")) {
    const std::string db = std::string("[Settings]\nNetFrameworkVersion=") + net + "\n[Text]\n";
    writeFile(dir + "/NetFrameCheck.db", db.data(), db.size(), 0644);
  }
  using platform::registry::Root;
  const bool registered =
      platform::registry::writeString(Root::LocalMachine, kUninstallKey, "DisplayName", QM_PRODUCT_NAME) &&
      platform::registry::writeString(Root::LocalMachine, kUninstallKey, "DisplayVersion", "1.0.0.0") &&
      platform::registry::writeString(Root::LocalMachine, kUninstallKey, "InstallLocation", dir + "/") &&
      platform::registry::writeString(Root::LocalMachine, kUninstallKey, "Inno Setup: App Path", dir) &&
      platform::registry::writeString(Root::LocalMachine, kUninstallKey, "Inno Setup: Language", asked.lang);
  if (!registered) {
    log.line("Cannot write the uninstall key");
    return 5;
  }
  log.line("Installed " + std::string(kMainProgram) + " to " + dir + "/");
  return 0;
}
