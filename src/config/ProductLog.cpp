#include "config/ProductLog.h"

#include "config/DownloadNames.h"
#include "log/Log.h"
#include "platform/Folders.h"

std::string configureProductLog(const CConfigure& config, bool toStandardOutput) {
  const std::string temp = platform::userTempFolder();
  if (temp.empty()) {
    // No file to log into: the lines go where the caller wants them (the
    // terminal only when asked), never in the library's own format.
    qm::log::configure(std::string(), toStandardOutput);
    return {};
  }
  const DownloadNames names = makeDownloadNames(config.Download_url, config.Software_name, config.Software_version);
  platform::createDirectories(names.downloadFolder(temp), 0700);
  std::string path = names.logFilePath(temp);
  qm::log::configure(path, toStandardOutput);
  return path;
}

void logStartupLines(const CConfigure& config, const StartupLabels& ids, const std::string& programVersion,
                     const std::string& screenLine) {
  QMLOG << " Downloader version: " << programVersion;
  if (!screenLine.empty()) QMLOG << " Screen: " << screenLine;
  QMLOG << " Request For Product Config -- "
        << "[Downloader Id]: " << ids.downloaderId << " [Site Id]: " << ids.siteId
        << " [Language Id]: " << ids.languageId;
  config.printContent();
}
