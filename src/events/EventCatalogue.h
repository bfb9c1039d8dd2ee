// Every analytics event the installer sends, by category and action, with
// the fixed labels. Call sites name an event from here:
//
//   sink.SendEvent(events::kCrashRateClose.category, events::kCrashRateClose.action, "", true);
//
// The texts are what the analytics reports are keyed by: never change one.
// Events are queued unless the comment says immediate.
#pragma once

#include <string_view>

namespace events {

struct EventName {
  std::string_view category;
  std::string_view action;
};

// Labels shared by several events.
inline constexpr std::string_view kLabelRetry = "Retry";  // the user pressed try again during this run
inline constexpr std::string_view kLabelFirst = "First";
inline constexpr std::string_view kLabelUnknown = "Unknown";
inline constexpr std::string_view kLabelEnable = "Enable";
inline constexpr std::string_view kLabelDisabled = "Disabled";

// Start-up.
inline constexpr EventName kCrashRateStart{"CrashRate", "Start"};
inline constexpr EventName kPcSysOs{"PC", "SysOS"};                              // once per machine ("GA_PC")
inline constexpr EventName kPcSysLanguage{"PC", "SysLanguage"};                  // once per machine
inline constexpr EventName kPcSysScreenResolution{"PC", "SysScreenResolution"};  // "%d*%d", once per machine
inline constexpr EventName kDownloadLaunch{"Download", "1.Launch"};
inline constexpr EventName kCountry{"DownloaderInfo00", "Country"};
inline constexpr EventName kLanguageSetting{"DownloaderInfo00", "LanguageSetting"};  // "ChangeLanguageTo" + event name
inline constexpr EventName kLaunchDownloader{"DownloaderInfo00", "launchDownloader001"};  // by the sender thread
inline constexpr std::string_view kChangeLanguageToPrefix = "ChangeLanguageTo";

// Main window, before the download.
inline constexpr EventName kClickInstall{"DownloaderInfo00", "ClickInstall001"};
inline constexpr EventName kDownStart{"Download", "2.DownStart"};
inline constexpr EventName kImprovementPlan{"Other", "ImprovementPlan"};  // kLabelEnable / kLabelDisabled
inline constexpr EventName kSetLanguage{"Other", "SetLanguage"};          // the language's event name
inline constexpr EventName kSetPath{"Other", "SetPath"};
inline constexpr EventName kClickBrowse{"DownloaderInfo", "ClickBrowse"};
inline constexpr EventName kDownloadPath{"DownloaderInfo00", "DownloadPath"};
inline constexpr EventName kDisagreeTermsService{"DownloaderInfo00", "DisagreeTermsService"};
inline constexpr EventName kAgreeProxy{"DownloaderInfo", "AgreeProxy"};
inline constexpr EventName kDownloadSetting{"DownloaderInfo00", "DownloadSetting"};
inline constexpr EventName kClickHide{"DownloaderInfo", "ClickHide"};
inline constexpr EventName kCloseDownloadWindow{"DownloaderInfo", "CloseDownloadWindow"};

// Download.
inline constexpr EventName kBeginDownload{"DownloaderInfo", "BeginDownload001"};
inline constexpr EventName kDownloaderFailed{"DownloaderInfo00", "DownloaderFailed"};  // "-1".."-5" or kLabelUnknown
inline constexpr EventName kUrlUsed{"DownloaderInfo", "UrlUsed"};                      // position from 1
inline constexpr std::string_view kGetSizeCategory = "GetSize";                        // action: the download's tag
inline constexpr std::string_view kTagTestSpeedCdn = "TestSpeedCdn";
inline constexpr std::string_view kTagTestSpeedService = "TestSpeedService";
inline constexpr std::string_view kTagDownload = "Download";
inline constexpr EventName kDownloading{"Download", "3.Downloading..."};  // R/F
inline constexpr EventName kNoDownloadSpeed{"DownloaderInfo00", "NoDownloadSpeed"};
inline constexpr std::string_view kDownloadSpeedCategory = "DownloadSpeed";  // action kKindCdn / kKindServer
inline constexpr std::string_view kDownloadTimeCategory = "DownloadTime";    // action kKindCdn / kKindServer
inline constexpr std::string_view kKindCdn = "CDN";
inline constexpr std::string_view kKindServer = "Server";
inline constexpr EventName kTotalRequestTimes{"DownloaderInfo", "TotalRequestTimes"};
inline constexpr EventName kDownloadRateMin{"DownloaderInfo00", "DownloadRateMin"};  // "%.1f MB/s"
inline constexpr EventName kDownloadRateMax{"DownloaderInfo00", "DownloadRateMax"};  // "%.1f MB/s"
inline constexpr EventName kDownErrorCode{"Other", "DownErrorCode"};                 // "error%d"

// Verification, installation and finish.
inline constexpr EventName kDownloadSuccess{"DownloaderInfo00", "DownloadSuccess001"};
inline constexpr EventName kBeginInstall{"DownloaderInfo", "BeginInstall001"};
inline constexpr EventName kDownFinish{"Download", "4.DownFinsh"};  // R/F
inline constexpr EventName kProcessNeedRestartSign{"Other", "ProcessNeedRestartSign"};
inline constexpr EventName kProgramInstall{"Download", "5.ProgramInstall"};  // R/F
inline constexpr EventName kInstallFailed{"DownloaderInfo", "InstallFailed"};
inline constexpr EventName kInstallFinish{"DownloaderInfo00", "InstallFinish001"};
inline constexpr EventName kProgramFinish{"Download", "6.ProgramFinsh"};                    // R/F
inline constexpr EventName kInstallProgramTime{"DownloaderInfo00", "InstalllProgramTime"};  // minutes, "%.1f"
inline constexpr EventName kDownFail{"Download", "8.DownFail"};                             // R/F
inline constexpr EventName kClickTryAgain{"Download", "8-1.ClickTryAgain"};                 // R/F before the press
inline constexpr EventName kClickInstallLink{"Download", "8-2.ClickInstallLink"};           // R/F
inline constexpr EventName kStart{"DownloaderInfo00", "Start001"};
inline constexpr EventName kProgramLaunch{"Download", "7.ProgramLaunch"};  // immediate when display seconds are 0
inline constexpr EventName kStartWindow{"Download", "9.StartWindow"};      // "%d"; immediate when display seconds are 0
inline constexpr EventName kStartWindowError{"Other", "StartWindowError"};  // system error "%d"
inline constexpr EventName kCloseInstallCompleteWindow{"DownloaderInfo", "CloseInstallCompleteWindow"};
inline constexpr EventName kCrashRateClose{"CrashRate", "Close"};  // immediate, on every orderly exit

}  // namespace events
