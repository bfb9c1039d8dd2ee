#include "install/InstallerSession.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "config/ProductLog.h"
#include "events/EventCatalogue.h"
#include "install/CPreInstallChecks.h"
#include "language/LanguageTable.h"
#include "log/Log.h"
#include "platform/Locale.h"
#include "platform/Text.h"
#include "system/SystemInfo.h"
#include "telemetry/AnalyticsReporter.h"

namespace {

// What is still queued when the session ends gets this long, all of it
// together ("Close" included), before it is dropped: a collector that does
// not answer must not hold the exit.
constexpr std::chrono::milliseconds kQueueAtEndLimit{2000};

}  // namespace

InstallerSession::InstallerSession(ReporterSource reporter, Options options)
    : reporterSource_(std::move(reporter)), options_(std::move(options)) {}

// Destroying a joinable std::thread calls std::terminate, so a session dropped without finish()
// still waits here for its start-up to end.
InstallerSession::~InstallerSession() {
  if (starter_.joinable()) starter_.join();
}

InstallerSession::Startup InstallerSession::start() {
  static const CMapLabelSource kNoLabels;
  const ILabelSource& labels = options_.labels ? *options_.labels : kNoLabels;
  ServiceClientFactory makeClient = options_.makeClient ? options_.makeClient : makeUnreachableServiceClient;

  Startup startup;
  ids_ = readStartupLabels(labels);
  config_ = loadProductConfiguration(labels, ids_, makeClient);
  startup.logPath = configureProductLog(*config_, options_.logToStandardOutput);
  std::string screenLine;
  if (options_.screen) {
    screenLine =
        platform::formatText("%d*%d, %g", options_.screen->width, options_.screen->height, options_.screen->scale);
  }
  logStartupLines(*config_, ids_, options_.programVersion, screenLine);

  reporter_ = &reporterSource_();
  reporter_->SetContext(config_->Site_id, FuntionImpl::WideToUtf8(config_->Software_name),
                        FuntionImpl::WideToAnsi(config_->Download_url));
  reporter_->SendEvent(events::kCrashRateStart.category, events::kCrashRateStart.action, "");
  sendMachineEventsOnce();
  reporter_->SendEvent(events::kDownloadLaunch.category, events::kDownloadLaunch.action, "");

  const language::CountryAndLanguage detected = language::countryFor(platform::userDefaultUiLanguage());
  reporter_->SendEvent(events::kCountry.category, events::kCountry.action, detected.country);
  startup.languageIndex = detected.languageIndex;
  startup.country = detected.country;
  started_ = true;
  return startup;
}

// Call it once per session: assigning to a thread that is still joinable ends the process. `done`
// must not call finish(), because the thread would then try to join itself.
void InstallerSession::startAsync(std::function<void(const Startup&)> done) {
  starter_ = std::thread([this, done = std::move(done)] {
    const Startup startup = start();
    if (done) done(startup);
  });
}

bool InstallerSession::started() const {
  return started_.load();
}

IEventSink& InstallerSession::events() const {
  return *reporter_;
}

void InstallerSession::sendMachineEventsOnce() {
  using platform::registry::Root;
  // Any non-empty marker value counts as already reported. The marker is written after the three
  // events, so a run that ends before that point sends them again next time.
  if (!FuntionImpl::ReadRegistryString(Root::LocalMachine, kMachineMarkerKey, kMachineMarkerValue).empty()) return;
  const ReporterFacts facts = ReporterFacts::current();
  const Screen screen = options_.screen.value_or(Screen{});
  const std::string resolution = std::to_string(screen.width) + "*" + std::to_string(screen.height);
  reporter_->SendEvent(events::kPcSysOs.category, events::kPcSysOs.action, facts.osText);
  reporter_->SendEvent(events::kPcSysLanguage.category, events::kPcSysLanguage.action, FuntionImpl::GetUiLocaleName());
  reporter_->SendEvent(events::kPcSysScreenResolution.category, events::kPcSysScreenResolution.action, resolution);
  FuntionImpl::WriteRegistryString(Root::LocalMachine, kMachineMarkerKey, kMachineMarkerValue, "1");
}

void InstallerSession::languageApplied(int languageIndex) {
  const std::string label =
      std::string(events::kChangeLanguageToPrefix) + std::string(language::at(languageIndex).eventName);
  reporter_->SendEvent(events::kLanguageSetting.category, events::kLanguageSetting.action, label);
}

void InstallerSession::installClicked(bool improvementPlan, int languageIndex, bool pathChanged) {
  reporter_->SendEvent(events::kClickInstall.category, events::kClickInstall.action, "");
  reporter_->SendEvent(events::kDownStart.category, events::kDownStart.action, "");
  reporter_->SendEvent(events::kImprovementPlan.category, events::kImprovementPlan.action,
                       improvementPlan ? events::kLabelEnable : events::kLabelDisabled);
  reporter_->SendEvent(events::kSetLanguage.category, events::kSetLanguage.action,
                       language::at(languageIndex).eventName);
  if (pathChanged) reporter_->SendEvent(events::kSetPath.category, events::kSetPath.action, "");
}

// Despite its name, AppIsRunning() answers true when the install may go on. The short circuit
// leaves the folder alone when that first check refuses.
bool InstallerSession::runChecks(IInstallView& view) {
  CPreInstallChecks checks(*config_, view, *reporter_);
  if (!checks.AppIsRunning() || !checks.prepareInstallFolder()) return false;
  checks.stopProductService();
  return true;
}

// Each run builds a new road, so a retry starts with fresh road state. The stop source is never
// replaced: once a stop was requested, a later run receives a token that is already stopped.
CInstallRoad::Result InstallerSession::runRoad(IInstallView& view, const RoadInputs& inputs) {
  CInstallRoad road(*config_, ids_.downloaderId, view, *reporter_, options_.tempFolder);
  if (connectivity_) road.setConnectivityCheck(connectivity_);
  road.setStopToken(stop_.get_token());
  return road.run(inputs);
}

std::string InstallerSession::productPageUrl(int languageIndex) const {
  if (!options_.labels) return {};
  return options_.labels->labelText(language::at(languageIndex).productPageLabel).value_or("");
}

bool InstallerSession::finish() {
  if (!started_) {
    // Closed or stopped during the start-up, whose configuration query may
    // wait on the network for a long time: it is not waited for. Nothing
    // has been reported yet, so there is no end to report either.
    qm::log::flush();
    return !starter_.joinable();
  }
  if (starter_.joinable()) starter_.join();  // only its last call is left
  const auto queueEnds = std::chrono::steady_clock::now() + kQueueAtEndLimit;
  // The end of the session goes out at once, ahead of what is still queued;
  // the queue keeps going out behind it until the limit, and what is left
  // then is dropped.
  reporter_->SendEvent(events::kCrashRateClose.category, events::kCrashRateClose.action, "", true);
  reporter_->waitUntilIdle(std::chrono::duration_cast<std::chrono::milliseconds>(
      std::max(queueEnds - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero())));
  const bool senderEnded = reporter_->Shutdown();
  qm::log::flush();
  return senderEnded;
}
