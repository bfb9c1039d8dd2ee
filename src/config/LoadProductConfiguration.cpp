/*
 * Turns label texts into the start-up numbers and builds the configuration record around a service
 * client. The record's LoadState steers the sequence: it is tested before each attempt and once
 * more after the loop, where anything but kLoaded sends the work to the labels. A client whose
 * queries fail takes the place of an absent factory, so the same path runs without a service.
 */
#include "config/LoadProductConfiguration.h"

#include "platform/Text.h"

namespace {

class CUnreachableServiceClient final : public IWebLog {
 public:
  int AddUserLog(int, int, const char*, int, int, int, const char*, const char*, int, int) override { return -1; }
  // Both results point at static text, so there is nothing to free.
  int EnsureUser(const char** guid, const char** userId) override {
    if (guid) *guid = "";
    if (userId) *userId = "";
    return 0;
  }
  int QueryTools(const char**, int, int) override { return -1; }
  int QueryDownloader(const char**, int, int, int) override { return -1; }
  int ReportLog(int, const char*, const char*, const char*) override { return -1; }
  int SendEventHit(const char*, const char*, const char*, const char*, const char*, const char*, const char*) override {
    return -1;
  }
  // The cast to the concrete class makes deletion independent of how IWebLog declares its
  // destructor.
  static void destroy(IWebLog* client) { delete static_cast<CUnreachableServiceClient*>(client); }
};

// A missing label is converted as empty text.
std::int32_t labelNumber(const ILabelSource& labels, const char* name) {
  return platform::toInt32OrZero(labels.labelText(name).value_or(""));
}

}  // namespace

StartupLabels readStartupLabels(const ILabelSource& labels) {
  StartupLabels ids;
  ids.downloaderId = labelNumber(labels, "Downloader_id");
  ids.siteId = labelNumber(labels, "Site_id");
  ids.languageId = labelNumber(labels, "Language_id");
  ids.gifDuration = labelNumber(labels, "Gif_duration");
  return ids;
}

std::unique_ptr<CConfigure> loadProductConfiguration(const ILabelSource& labels, const StartupLabels& ids,
                                                     const ServiceClientFactory& makeClient) {
  auto config = std::make_unique<CConfigure>(ids.downloaderId, ids.languageId, ids.siteId,
                                             makeClient ? makeClient() : makeUnreachableServiceClient());
  for (int attempt = 0; attempt < kConfigurationServerAttempts && config->LoadState != CConfigure::kLoaded; ++attempt) {
    // Success on the second attempt leaves the third unsent.
    config->getDownloaderInfo();
    config->loadFromAnswer();
  }
  if (config->LoadState != CConfigure::kLoaded) config->loadFromSkin(labels);
  return config;
}

ServiceClientPtr makeUnreachableServiceClient() {
  return ServiceClientPtr(new CUnreachableServiceClient, &CUnreachableServiceClient::destroy);
}
