#include "telemetry/AnalyticsReporter.h"

#include <cstdint>
#include <cstdlib>

#include "events/EventCatalogue.h"
#include "platform/Folders.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "system/SystemInfo.h"
#include "weblog/UrlEncode.h"

namespace {

// The hit's own limit, as the client library reads it; Shutdown waits for a
// busy sender no longer than one hit may take.
std::chrono::milliseconds hitTimeLimit() {
  return platform::settingMs(platform::settings::kTestHitMs);
}

}  // namespace

ReporterFacts ReporterFacts::current() {
  ReporterFacts facts;
  facts.appVersion = FuntionImpl::GetFileVersionString(platform::ownProgramPath());
  facts.osText = FuntionImpl::GetOsName() + (FuntionImpl::IsWow64() ? " 64bit" : " 32bit");
  const std::string locale = FuntionImpl::GetUiLocaleName();
  const std::size_t split = locale.find('_');
  facts.localeLanguage = locale.substr(0, split);
  facts.localeCountry = split == std::string::npos ? std::string() : locale.substr(split + 1);
  return facts;
}

AnalyticsReporter& AnalyticsReporter::Instance() {
  // Never destroyed: the sender may outlive static destruction.
  static AnalyticsReporter* const instance = [] {
    auto* reporter = new AnalyticsReporter(ClientPtr(CreateExportObj(), &DestroyExportObj), ReporterFacts::current());
    std::atexit([] { Instance().Shutdown(); });
    return reporter;
  }();
  return *instance;
}

AnalyticsReporter::AnalyticsReporter(ClientPtr client, ReporterFacts facts)
    : facts_(std::move(facts)), client_(std::move(client)) {
  sender_ = std::thread(&AnalyticsReporter::senderThread, this);
}

AnalyticsReporter::~AnalyticsReporter() {
  Shutdown();
  // A sender that outlasted Shutdown's wait still uses this object.
  if (sender_.joinable()) sender_.join();
  const std::lock_guard<std::mutex> hit(hitLock_);
  client_.reset();
}

void AnalyticsReporter::SetContext(int siteId, std::string productName, std::string downloadAddress) {
  const std::lock_guard<std::mutex> guard(contextLock_);
  siteId_ = siteId;
  productName_ = std::move(productName);
  downloadAddress_ = std::move(downloadAddress);
}

std::string AnalyticsReporter::BuildCustomDimensions() const {
  int siteId = 0;
  std::string productName;
  std::string downloadAddress;
  {
    const std::lock_guard<std::mutex> guard(contextLock_);
    siteId = siteId_;
    productName = productName_;
    downloadAddress = downloadAddress_;
  }
  using weblog::UrlEncode;
  return "&cd1=" + UrlEncode(facts_.appVersion) + "&cd2=" + UrlEncode(FuntionImpl::GetTrafficType(siteId)) +
         "&cd3=" + UrlEncode(FuntionImpl::GetChannelTag(siteId, downloadAddress)) + "&cd4=" + UrlEncode(productName) +
         "&cd5=" + UrlEncode(facts_.localeCountry) + "&cd6=" + UrlEncode(facts_.localeLanguage) +
         "&cd7=" + UrlEncode(facts_.osText);
}

int AnalyticsReporter::sendHit(const Event& event) {
  const std::string dimensions = BuildCustomDimensions();
  const std::string propertyId = platform::setting(platform::settings::kAnalyticsPropertyId);
  const std::lock_guard<std::mutex> hit(hitLock_);
  if (!client_) return -1;
  return client_->SendEventHit(propertyId.c_str(), kAppName, facts_.appVersion.c_str(), event.category.c_str(),
                               event.action.c_str(), event.label.c_str(), dimensions.c_str());
}

int AnalyticsReporter::SendEvent(std::string_view category, std::string_view action, std::string_view label,
                                 bool immediate) {
  Event event{std::string(category), std::string(action), std::string(label)};
  if (immediate) return sendHit(event);
  if (stopRequested()) return 0;  // nobody would send it
  if (queueLock_.try_lock_for(kQueueLockWait)) {
    queue_.push_back(std::move(event));
    queueLock_.unlock();
  }
  return 0;
}

void AnalyticsReporter::identifyMachine() {
  // Only the first of several calls needs the network to answer; a client
  // that hands back neither text is asked again, at most three times.
  for (int call = 0; call < kEnsureUserCalls && !stopRequested(); ++call) {
    const char* guid = nullptr;
    const char* userId = nullptr;
    if (!client_) return;
    client_->EnsureUser(&guid, &userId);
    if ((guid && *guid) || (userId && *userId)) return;
  }
}

void AnalyticsReporter::senderThread() {
  identifyMachine();
  SendEvent(events::kLaunchDownloader.category, events::kLaunchDownloader.action, "");
  identified_ = true;
  while (!stopRequested()) {
    if (!queueLock_.try_lock_for(kQueueLockWait)) continue;
    Event event;
    const bool have = !queue_.empty();
    if (have) {
      event = std::move(queue_.front());
      queue_.pop_front();
      sending_ = true;
    }
    queueLock_.unlock();
    if (have) {
      sendHit(event);  // a failed hit is not retried
      sending_ = false;
      continue;
    }
    std::unique_lock<std::mutex> state(stateLock_);
    stateChanged_.wait_for(state, kIdlePoll, [this] { return stopRequested(); });
  }
  {
    const std::lock_guard<QueueLock> queue(queueLock_);
    queue_.clear();
  }
  const std::lock_guard<std::mutex> state(stateLock_);
  senderEnded_ = true;
  stateChanged_.notify_all();
}

bool AnalyticsReporter::Shutdown() {
  std::unique_lock<std::mutex> state(stateLock_);
  if (shutDown_) return senderEnded_;
  shutDown_ = true;
  stopRequested_ = true;
  stateChanged_.notify_all();
  const bool ended = stateChanged_.wait_for(state, hitTimeLimit(), [this] { return senderEnded_; });
  state.unlock();
  if (!ended) return false;  // the sender keeps the client; see the header
  sender_.join();
  const std::lock_guard<std::mutex> hit(hitLock_);
  client_.reset();
  return true;
}

bool AnalyticsReporter::waitUntilIdle(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (queueLock_.try_lock_for(std::chrono::milliseconds(10))) {
      const bool empty = queue_.empty();
      queueLock_.unlock();
      if (empty && identified_ && !sending_) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
