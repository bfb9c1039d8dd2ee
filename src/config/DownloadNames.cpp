#include "config/DownloadNames.h"

#include "platform/Text.h"

namespace {

constexpr std::size_t kMaxComponentBytes = 200;

bool isUsable(std::string_view name) {
  return !name.empty() && name.find_first_not_of('.') != std::string_view::npos;
}

}  // namespace

std::string safePathComponent(std::string_view text, std::string_view fallback) {
  std::string name = platform::replaceControlAndFormat(text, "_");
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  if (name.size() > kMaxComponentBytes) {
    // Cut on a character boundary.
    std::size_t cut = kMaxComponentBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  if (!isUsable(name)) return fallback == text ? std::string("download") : safePathComponent(fallback, "download");
  return name;
}

DownloadNames makeDownloadNames(std::string_view downloadUrl, std::string_view softwareName,
                                std::string_view softwareVersion) {
  DownloadNames names;
  const std::size_t slash = downloadUrl.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? downloadUrl : downloadUrl.substr(slash + 1);

  std::string_view folder;
  if (slash != std::string_view::npos) {
    if (const std::size_t dot = last.find('.'); dot != std::string_view::npos) folder = last.substr(0, dot);
  }
  if (!isUsable(folder)) folder = softwareName;
  names.folderName = safePathComponent(folder);

  // The folder ends at the first dot, the stem at the last: an address ending in "/setup.v2.exe"
  // with version "1.0" gives folder "setup" and file "setup.v21.0.exe".
  const std::size_t extension = last.rfind('.');
  const std::string_view stem = extension == std::string_view::npos ? last : last.substr(0, extension);
  names.setupFileName = safePathComponent(std::string(stem) + std::string(softwareVersion) + ".exe");
  return names;
}

std::string DownloadNames::downloadFolder(std::string_view tempFolder) const {
  return std::string(tempFolder) + folderName + "/";
}

std::string DownloadNames::setupFilePath(std::string_view tempFolder) const {
  return downloadFolder(tempFolder) + setupFileName;
}

std::string DownloadNames::logFilePath(std::string_view tempFolder) const {
  return setupFilePath(tempFolder) + ".log";
}

std::string DownloadNames::runLockPath(std::string_view tempFolder) const {
  return downloadFolder(tempFolder) + "run.lock";
}
