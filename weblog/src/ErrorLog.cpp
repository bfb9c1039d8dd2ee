/*
 * Appends one timestamped message per call to a log file whose path is worked out once. A missing
 * path, a missing folder or a failed open drops the message without telling the caller.
 */
#include "ErrorLog.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/Folders.h"

namespace weblog {

const std::string& errorLogPath() {
  static const std::string path = [] {
    const std::string folder = platform::ownProgramFolder();
    return folder.empty() ? std::string() : folder + "Logs/.log";
  }();
  return path;
}

void LogError(std::string_view message) {
  static std::mutex writeLock;
  const std::string& path = errorLogPath();
  if (path.empty()) return;
  // Cutting the 4 characters of ".log" leaves the folder with its slash: "x/Logs/.log" becomes
  // "x/Logs/".
  const std::string folder = path.substr(0, path.size() - 4);
  if (!platform::directoryExists(folder)) return;

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%u/%u/%u-%u:%u:%u] ", unsigned(local.tm_year + 1900), unsigned(local.tm_mon + 1),
                unsigned(local.tm_mday), unsigned(local.tm_hour), unsigned(local.tm_min), unsigned(local.tm_sec));

  const std::lock_guard<std::mutex> guard(writeLock);
  std::FILE* file = std::fopen(path.c_str(), "ab+");
  if (!file) return;
  std::fputs(stamp, file);
  // No line break is added here, so the message must bring its own.
  std::fwrite(message.data(), 1, message.size(), file);
  std::fclose(file);
}

}  // namespace weblog
