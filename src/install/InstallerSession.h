// One installer session, the core both front ends stand on: the window and
// the terminal program each only wire a view to it.
//
// It owns the product configuration and runs the start-up in its designed
// order: identifiers from the labels, the configuration (service attempts,
// then the labels), the product's log, the start-up log lines, the
// reporter's context and "CrashRate"/"Start", the once-per-machine "PC"
// events (the "GA_PC" marker), "Download"/"1.Launch", and the start-up
// language from the user's interface language with its "Country" event.
// Then, per Install or Try again: the events of the Install click, the
// checks before an install in their order, and one run of the install road
// with the front end's inputs. finish() ends the session promptly:
// "CrashRate"/"Close" at once, the reporter stopped, the log flushed.
//
// The reporter is handed in as a source the session asks once the
// configuration is loaded: only the program's entry point touches the
// process-wide one, and its sender thread (which reports the launch as soon
// as it has identified the machine) starts only when the context is there to
// go with it.
//
// Threads: start() blocks on the network (up to three service attempts);
// a window calls startAsync(), which runs it on the session's own thread
// and calls back there. runChecks() and runRoad() run on the thread that
// drives the view (the install thread for a window). requestStop() from any
// thread. finish() on the front end's thread, after the road has returned
// or been asked to stop; also while startAsync's run is still under way.
// Each other operation once at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "brand/Brand.h"
#include "config/CConfigure.h"
#include "config/ILabelSource.h"
#include "config/LoadProductConfiguration.h"
#include "install/CInstallRoad.h"
#include "install/RoadInputs.h"

class AnalyticsReporter;
class IEventSink;
class IInstallView;

class InstallerSession {
 public:
  // The screen the window is on: physical pixels and scale. A front end
  // without a screen has none; its resolution event then says "0*0".
  struct Screen {
    int width = 0;
    int height = 0;
    double scale = 1.0;
  };

  struct Options {
    // The skin's configuration labels; they must outlive the session.
    const ILabelSource* labels = nullptr;
    ServiceClientFactory makeClient;
    bool logToStandardOutput = true;
    std::string programVersion;    // " Downloader version: " and the reporter's facts
    std::optional<Screen> screen;  // the window's
    std::string tempFolder;        // the road's; empty: the user's temporary folder
  };

  struct Startup {
    std::string logPath;    // empty when there was no temporary folder
    int languageIndex = 0;  // from the country table
    std::string country;    // the "Country" event's label
  };

  // The brand's marker key below HKEY_LOCAL_MACHINE.
  static constexpr const char* kMachineMarkerKey = brand::kMachineMarkerKey;
  static constexpr const char* kMachineMarkerValue = "GA_PC";

  using ReporterSource = std::function<AnalyticsReporter&()>;

  InstallerSession(ReporterSource reporter, Options options);
  ~InstallerSession();
  InstallerSession(const InstallerSession&) = delete;
  InstallerSession& operator=(const InstallerSession&) = delete;

  // The start-up, in order; returns when the configuration is loaded.
  Startup start();
  // The same on the session's thread; `done` is called on that thread.
  void startAsync(std::function<void(const Startup&)> done);
  // Whether start() (or startAsync's run) has finished.
  bool started() const;

  // The window's screen, known once its window exists; before start().
  void setScreen(std::optional<Screen> screen) { options_.screen = screen; }
  // The configuration labels as the window found them among its controls;
  // the session keeps its own copy. Before start().
  void setLabels(CMapLabelSource labels) {
    ownLabels_ = std::move(labels);
    options_.labels = &ownLabels_;
  }

  // After start(): the reporter, for the front end's own events.
  IEventSink& events() const;
  // After start(): the configuration and the start-up labels.
  const CConfigure& configuration() const { return *config_; }
  const StartupLabels& startupLabels() const { return ids_; }

  // The language the user now sees: "LanguageSetting" "ChangeLanguageTo"
  // + its name, queued (what applying a language with a licence sends).
  void languageApplied(int languageIndex);

  // The events of the Install click: "ClickInstall001", "2.DownStart",
  // "ImprovementPlan" (Enable/Disabled), "SetLanguage" with the language's
  // name, and "SetPath" when the folder field differs from the default.
  void installClicked(bool improvementPlan, int languageIndex, bool pathChanged);

  // The checks before an install, in their order: the product running, then
  // the install folder (space, creation, pending rename); the product's
  // service is stopped only when both pass. False when one refused (it has
  // shown its message through the view).
  bool runChecks(IInstallView& view);

  // One run of the install road; Outcome::Stopped when a stop was asked.
  CInstallRoad::Result runRoad(IInstallView& view, const RoadInputs& inputs);

  // Any thread (a signal's thread, the GUI thread as the window closes):
  // the road under way ends within about a second, and no later one runs.
  void requestStop() { stop_.request_stop(); }
  bool stopRequested() const { return stop_.stop_requested(); }
  // Tests stand in for a lost connection with this; before runRoad.
  void setConnectivityCheck(CDownLoadImpl::ConnectivityCheck check) { connectivity_ = std::move(check); }

  // The product-page label's text for a language: the page opened after a
  // successful install.
  std::string productPageUrl(int languageIndex) const;

  // Ends the session: sends "CrashRate"/"Close" at once, ahead of what is
  // still queued (waiting at most 1 s for its answer); the queue goes on
  // behind it until 2 s after the call and what is left then is dropped; the
  // reporter is stopped (at most 0.5 s more) and the log flushed. A session whose
  // start-up has not finished (a close or a stop while the configuration is
  // asked for) only flushes the log and does not wait for the start-up.
  // False when the reporter or the start-up is still busy: the process must
  // then leave without static destructors (std::_Exit).
  bool finish();

 private:
  void sendMachineEventsOnce();

  ReporterSource reporterSource_;
  AnalyticsReporter* reporter_ = nullptr;  // from start() on
  Options options_;
  CMapLabelSource ownLabels_;
  StartupLabels ids_;
  std::unique_ptr<CConfigure> config_;
  CDownLoadImpl::ConnectivityCheck connectivity_;
  std::stop_source stop_;
  std::thread starter_;
  std::atomic<bool> started_{false};
};
