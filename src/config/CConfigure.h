// The product configuration record. Created and loaded once on the GUI
// thread during the main window's start-up (LoadProductConfiguration.h),
// read-only afterwards, so any thread may read it without a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/ILabelSource.h"
#include "weblog/IWebLog.h"

using ServiceClientPtr = std::unique_ptr<IWebLog, void (*)(IWebLog*)>;
using ServiceClientFactory = std::function<ServiceClientPtr()>;

class CConfigure {
 public:
  enum : std::int32_t { kNotLoaded = 1, kLoaded = 2 };
  enum : std::int32_t { kOriginNothing = 0, kOriginServer = 1, kOriginSkin = 2 };

  // A configuration answer larger than this is refused: real answers are a
  // few hundred bytes.
  static constexpr std::size_t kMaxAnswerBytes = 1 << 20;
  // The product name from the server is cut to this many UTF-16 units.
  static constexpr std::size_t kMaxSoftwareNameUnits = 259;

  CConfigure(std::int32_t downloaderId, std::int32_t languageId, std::int32_t siteId, ServiceClientPtr client);

  // One service query; traced in "QM_GetDownloaderInfo.log". Always 1.
  int getDownloaderInfo();
  // 1 and load state 2 when the stored answer is a usable document, else 0.
  int loadFromAnswer();
  // Fills the record from the labels. Always 1.
  int loadFromSkin(const ILabelSource& labels);
  // Writes the record to the log.
  int printContent() const;

  std::int32_t LoadState = kNotLoaded;
  std::int32_t LoadOrigin = kOriginNothing;
  std::int64_t Filesize = 0;
  std::int32_t Downloader_id;
  std::int32_t Software_id = 0;
  std::int32_t Site_id;
  std::int32_t Language_id;
  std::int32_t Downloader_type = 3;
  std::string Software_name;
  std::string Software_version;
  std::string Download_url;
  std::string Md5;
  std::string Process_name;
  std::string Install_url;
  std::string Banner_url;
  std::string Licensefile_url;
  std::string Extra_download_url;
  // Download_url, then Extra_download_url, each when not empty.
  std::vector<std::string> DownloadUrls;
  std::string Md5_extra;
  std::string Cnet_download_url;

 private:
  void buildDownloadUrls();

  ServiceClientPtr client_;
  const char* answer_ = nullptr;  // owned by client_, valid until its next query
};
