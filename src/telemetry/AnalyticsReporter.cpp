#include "telemetry/AnalyticsReporter.h"

#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "events/EventCatalogue.h"
#include "platform/Folders.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "system/SystemInfo.h"
#include "weblog/UrlEncode.h"

ReporterFacts ReporterFacts::current() {
  ReporterFacts facts;
  facts.appVersion = FuntionImpl::GetFileVersionString(platform::ownProgramPath());
  facts.osText = FuntionImpl::GetOsName() + (FuntionImpl::IsWow64() ? " 64bit" : " 32bit");
  const std::string locale = FuntionImpl::GetUiLocaleName();
  // "English_United States" becomes "English" and "United States". Without a "_", find returns
  // npos and substr(0, npos) keeps the whole name as the language, leaving the country empty.
  const std::size_t split = locale.find('_');
  facts.localeLanguage = locale.substr(0, split);
  facts.localeCountry = split == std::string::npos ? std::string() : locale.substr(split + 1);
  return facts;
}

AnalyticsReporter& AnalyticsReporter::Instance() {
  // Never destroyed: the sender may outlive static destruction.
  static AnalyticsReporter* const instance = [] {
    auto* reporter = new AnalyticsReporter(ClientPtr(CreateExportObj(), &DestroyExportObj), ReporterFacts::current());
    // Fails only when there is no memory for one more handler: the process
    // then ends without the wait, as a killed one does.
    (void)std::atexit([] { Instance().Shutdown(); });
    return reporter;
  }();
  return *instance;
}

AnalyticsReporter::AnalyticsReporter(ClientPtr client, ReporterFacts facts)
    : facts_(std::move(facts)), client_(std::move(client)) {
  // Started in the body, when all other members are already initialised, because the new thread
  // uses them immediately.
  sender_ = std::thread(&AnalyticsReporter::senderThread, this);
}

AnalyticsReporter::~AnalyticsReporter() {
  Shutdown();
  // A sender or an immediate hit that outlasted Shutdown's wait still uses
  // this object; each ends within its own limits.
  if (sender_.joinable()) sender_.join();
  std::vector<std::pair<std::thread, std::shared_ptr<ImmediateHit>>> immediate;
  {
    const std::lock_guard<std::mutex> guard(immediateLock_);
    immediate.swap(immediateThreads_);
  }
  for (auto& [thread, hit] : immediate) thread.join();
  const std::lock_guard<std::mutex> guard(clientLock_);
  client_.reset();
}

// The three values change under one lock, so no hit mixes two contexts. Dimensions are built when
// a hit is sent, so events still in the queue go out with the new context, not the one they were
// queued under.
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
    // Copies under the lock and encodes after it, so SetContext is held up only briefly.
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

IWebLog* AnalyticsReporter::useClient() {
  const std::lock_guard<std::mutex> guard(clientLock_);
  if (!client_) return nullptr;
  ++clientUses_;
  return client_.get();
}

void AnalyticsReporter::doneWithClient() {
  {
    const std::lock_guard<std::mutex> guard(clientLock_);
    --clientUses_;
  }
  clientIdle_.notify_all();
}

int AnalyticsReporter::sendHit(const Event& event) {
  const std::string dimensions = BuildCustomDimensions();
  const std::string propertyId = platform::setting(platform::settings::kAnalyticsPropertyId);
  IWebLog* client = useClient();
  if (!client) return -1;
  {
    const std::lock_guard<std::mutex> guard(clientLock_);
    ++hitsUnderWay_;
  }
  const int result =
      client->SendEventHit(propertyId.c_str(), kAppName, facts_.appVersion.c_str(), event.category.c_str(),
                           event.action.c_str(), event.label.c_str(), dimensions.c_str());
  {
    const std::lock_guard<std::mutex> guard(clientLock_);
    --hitsUnderWay_;
  }
  doneWithClient();
  return result;
}

int AnalyticsReporter::sendImmediate(Event event) {
  {
    const std::lock_guard<std::mutex> guard(clientLock_);
    if (!client_) return -1;  // released (or none): no thread for nothing
  }
  auto hit = std::make_shared<ImmediateHit>();
  bool wait = true;
  {
    const std::lock_guard<std::mutex> guard(immediateLock_);
    // Threads of hits that have ended are joined here, so they never pile up.
    std::erase_if(immediateThreads_, [](auto& entry) {
      if (!entry.second->threadEnding.load()) return false;
      entry.first.join();
      return true;
    });
    wait = unansweredLate_ == 0;
    try {
      std::thread thread([this, hit, event = std::move(event)] {
        const int result = sendHit(event);
        bool late = false;
        {
          const std::lock_guard<std::mutex> done(hit->lock);
          hit->done = true;
          hit->result = result;
          late = hit->abandoned;
        }
        hit->answered.notify_all();
        if (late) {
          const std::lock_guard<std::mutex> guard(immediateLock_);
          --unansweredLate_;
        }
        hit->threadEnding = true;
      });
      immediateThreads_.emplace_back(std::move(thread), hit);
    } catch (const std::system_error&) {
      return -1;  // no thread to be had: the event is lost, as with a busy queue
    }
  }
  std::unique_lock<std::mutex> done(hit->lock);
  if (wait) hit->answered.wait_for(done, kImmediateWait, [&hit] { return hit->done; });
  if (hit->done) return hit->result;
  // Left to answer alone; until it has, the collector counts as not
  // answering. Counted while the hit's lock is held, so that its thread,
  // which takes that lock first, counts it back only afterwards.
  hit->abandoned = true;
  const std::lock_guard<std::mutex> guard(immediateLock_);
  ++unansweredLate_;
  return -1;
}

int AnalyticsReporter::SendEvent(std::string_view category, std::string_view action, std::string_view label,
                                 bool immediate) {
  Event event{std::string(category), std::string(action), std::string(label)};
  if (immediate) return sendImmediate(std::move(event));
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
    IWebLog* client = useClient();
    if (!client) return;
    client->EnsureUser(&guid, &userId);
    const bool handedBack = (guid && *guid) || (userId && *userId);
    doneWithClient();
    if (handedBack) return;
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
      eventTaken_ = true;
    }
    queueLock_.unlock();
    if (have) {
      sendHit(event);  // a failed hit is not retried
      const std::lock_guard<QueueLock> queue(queueLock_);
      eventTaken_ = false;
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
  const auto deadline = std::chrono::steady_clock::now() + kShutdownWait;
  {
    std::unique_lock<std::mutex> state(stateLock_);
    stopRequested_ = true;
    stateChanged_.notify_all();
    if (!stateChanged_.wait_until(state, deadline, [this] { return senderEnded_; })) {
      return false;  // the sender keeps the client; see the header
    }
    // Past senderEnded_ the sender needs no lock any more.
    if (sender_.joinable()) sender_.join();
  }
  // Hits under way (immediate ones that outlasted their caller's wait) get
  // what is left of the wait.
  {
    std::unique_lock<std::mutex> client(clientLock_);
    if (!clientIdle_.wait_until(client, deadline, [this] { return clientUses_ == 0; })) return false;
    client_.reset();
  }
  // Every hit has ended: their threads are at their last steps.
  std::vector<std::pair<std::thread, std::shared_ptr<ImmediateHit>>> immediate;
  {
    const std::lock_guard<std::mutex> guard(immediateLock_);
    immediate.swap(immediateThreads_);
  }
  for (auto& [thread, hit] : immediate) thread.join();
  return true;
}

bool AnalyticsReporter::waitUntilIdle(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (queueLock_.try_lock_for(std::chrono::milliseconds(10))) {
      const bool empty = queue_.empty() && !eventTaken_;
      queueLock_.unlock();
      bool noHits = false;
      {
        const std::lock_guard<std::mutex> guard(clientLock_);
        noHits = hitsUnderWay_ == 0;
      }
      if (empty && identified_ && noHits) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
