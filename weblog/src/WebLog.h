// The service client object behind IWebLog: service discovery, the machine
// identity in the registry store (HKLM "SOFTWARE\GuidGuid13", values "guid"
// and "user_id"), the configuration, tools, user and log queries, the
// location look-up, and the analytics hit.
//
// Threads: each object is used from one thread at a time; the only exception
// is SendEventHit, which any number of threads may call at once: the
// prepared hit transfer serves one of them, and a hit that finds it busy goes
// out on a transfer of its own, so no hit waits behind another. It touches
// only the hit transfers and the client id, so it may also run beside one
// other operation (the reporter's sender identifies the machine while
// another thread sends). Every request blocks the calling thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "HitTransfer.h"
#include "weblog/IWebLog.h"

namespace weblog {

class WebLog final : public IWebLog {
 public:
  static constexpr int kServiceAttempts = 3;
  static constexpr int kLocationAttempts = 5;
  static constexpr const char* kIdentityKey = "SOFTWARE\\GuidGuid13";
  // Registry values are read into 260-byte buffers on Windows.
  static constexpr std::size_t kMaxIdentityValueBytes = 259;
  static constexpr std::size_t kMaxLocationField = 255;

  WebLog();
  ~WebLog();
  WebLog(const WebLog&) = delete;
  WebLog& operator=(const WebLog&) = delete;

  int AddUserLog(int opId, int result, const char* resultData, int softwareId, int languageId, int siteId,
                 const char* curVersion, const char* regEmail, int activityId, int versionId) override;
  int EnsureUser(const char** guid, const char** userId) override;
  int QueryTools(const char** answer, int softwareId, int languageId) override;
  int QueryDownloader(const char** answer, int softwareId, int languageId, int siteId) override;
  int ReportLog(int softwareId, const char* email, const char* content, const char* uploadId) override;
  int SendEventHit(const char* tid, const char* appName, const char* appVersion, const char* category,
                   const char* action, const char* label, const char* customDimensions) override;

  int DiscoverService();
  int QueryUser();
  int CreateLocalIdentity();
  int LookUpLocation();

  const std::string& serviceBase() const { return serviceBase_; }
  const std::string& guid() const { return guid_; }
  const std::string& userId() const { return userId_; }
  const std::string& outIp() const { return outIp_; }
  const std::string& country() const { return country_; }
  const std::string& city() const { return city_; }

 private:
  // Up to `attempts` GETs into one text until one succeeds; 0 or -1.
  static int getWithRetries(const std::string& address, std::string& text, int attempts);
  bool readIdentity(std::string& guid, std::string& userId) const;
  bool writeIdentity() const;
  // The analytics client id, found on first use (any thread) and kept:
  // finding it asks the network adapters, sysfs, the file system and the
  // processor.
  const std::string& clientId();

  std::string serviceBase_;
  std::string guid_;
  std::string userId_;
  std::string outIp_;
  std::string country_;
  std::string city_;
  std::string softwareIdText_;
  unsigned useTimeSeconds_ = 0;
  std::uint32_t createdTick_ = 0;
  std::string downloaderAnswer_;
  std::string toolsAnswer_;
  HitTransfer hitTransfer_;
  std::mutex hitTransferBusy_;  // held by the hit that uses hitTransfer_
  std::once_flag clientIdFound_;
  std::string clientId_;
};

}  // namespace weblog
