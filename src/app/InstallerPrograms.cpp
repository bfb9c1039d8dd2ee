#include "InstallerPrograms.h"

#include <cstdio>
#include <cstdlib>

#include "brand/Brand.h"
#include "config/LoadProductConfiguration.h"
#include "config/SkinLabels.h"
#include "log/Log.h"
#include "platform/Folders.h"
#include "system/SystemInfo.h"
#include "telemetry/AnalyticsReporter.h"
#include "uikit/core/SkinPackage.h"
#include "uikit/frame/UiApplication.h"

CMapLabelSource linkedConfigurationLabels() {
  std::string error;
  const auto package = uikit::UiApplication::package("ZIPRES", 138, error);
  std::string xml;
  if (!package || !package->read(kConfigurationLabelsFile, xml, &error)) return {};
  return parseConfigurationLabels(xml);
}

std::unique_ptr<InstallerSession> makeProgramSession(const ILabelSource* labels, bool logToStandardOutput,
                                                     SessionStopSignals& signals) {
  InstallerSession::Options options;
  options.labels = labels;
  options.makeClient = makeWebServiceClient;
  options.logToStandardOutput = logToStandardOutput;
  options.programVersion = FuntionImpl::GetFileVersionString(platform::ownProgramPath());
  auto session = std::make_unique<InstallerSession>(
      []() -> AnalyticsReporter& { return AnalyticsReporter::Instance(); }, std::move(options));
  signals.reach(session.get());
  return session;
}

ServiceClientPtr makeWebServiceClient() {
  IWebLog* client = CreateExportObj();
  if (!client) return makeUnreachableServiceClient();
  return ServiceClientPtr(client, &DestroyExportObj);
}

std::string analyticsHelpText() {
  std::string text =
      "Analytics: each run reports its steps to the maker's analytics service:\n"
      "events such as start, download begun and finished, download speed and\n"
      "time, install result and time, each with the downloader's and product's\n"
      "name and version, the site and channel of the download, the locale's\n"
      "country and language, the operating system, the screen size, the country\n"
      "of a location look-up and a random machine identifier kept in the user's\n"
      "registry store. A failed check of the download also sends an exception\n"
      "report (product number and error code). No file names or contents.\n"
      "To stop it, set DO_NOT_TRACK to anything but empty or 0, or put\n"
      "\"do_not_track = 1\" in the settings file (~/.config/@QM_FOLDER@/settings.conf\n"
      "or /etc/@QM_FOLDER@/settings.conf); the run then stays on this machine.\n";
  const std::string folder = brand::kPrivateFolder;
  // 11 is the length of the marker "@QM_FOLDER@", so the two change together. The search resumes
  // where the folder name was put in; a name that held the marker itself would keep the loop from
  // ending.
  for (auto at = text.find("@QM_FOLDER@"); at != std::string::npos; at = text.find("@QM_FOLDER@", at))
    text.replace(at, 11, folder);
  return text;
}

SessionStopSignals::SessionStopSignals(std::function<void()> also)
    : also_(std::move(also)), signals_([this](int) {
        {
          std::lock_guard hold(lock_);
          if (session_ != nullptr) session_->requestStop();
          if (!watchdog_.joinable() && !ending_) watchdog_ = std::thread([this] { watch(); });
        }
        if (also_) also_();
      }) {}

SessionStopSignals::~SessionStopSignals() {
  {
    std::lock_guard hold(lock_);
    ending_ = true;
  }
  disarmed_.notify_all();
  if (watchdog_.joinable()) watchdog_.join();
}

void SessionStopSignals::reach(InstallerSession* session) {
  std::lock_guard hold(lock_);
  session_ = session;
  if (session_ != nullptr && signals_.received() != 0) session_->requestStop();
}

void SessionStopSignals::setLastWords(std::string line) {
  std::lock_guard hold(lock_);
  lastWords_ = std::move(line);
}

void SessionStopSignals::watch() {
  std::unique_lock hold(lock_);
  if (disarmed_.wait_for(hold, kStopLimit, [this] { return ending_; })) return;
  // The run did not end in time: it ends here, as a stopped run, with what
  // the log has so far.
  QMLOG << " Stop took longer than " << kStopLimit.count() << " ms: leaving now";
  qm::log::flush();
  // Leaving regardless: the exit code tells the stop.
  if (!lastWords_.empty()) (void)std::fprintf(stderr, "%s\n", lastWords_.c_str());
  (void)std::fflush(nullptr);
  std::_Exit(signals_.exitCode());
}
