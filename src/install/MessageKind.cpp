#include "install/MessageKind.h"

namespace {

constexpr std::string_view kHelp = "skin\\message_help.png";
constexpr std::string_view kExclamation = "skin\\message_exclamation.png";

struct Row {
  MessageKind kind;
  MessageTexts texts;
};

// One row per kind, in the order of their numbers.
constexpr Row kRows[] = {
    {MessageKind::kReplace, {kHelp, "ReplaceDesText", "ReplaceQueText", "ReplaceText", "CancelText", false}},
    {MessageKind::kLayoutDefault, {{}, {}, {}, {}, {}, false}},
    {MessageKind::kCancel, {kHelp, "CancelDesText", "CancelQueText", "YesText", "NoText", false}},
    {MessageKind::kAppExist, {kHelp, "AppExistDesText", "AppExistQueText", "OkButtonText", "NoText", true}},
    {MessageKind::kPathError, {kExclamation, "PathErrorDesText", {}, "OkButtonText", {}, true}},
    {MessageKind::kNetFrame, {{}, {}, {}, {}, {}, false}},
    {MessageKind::kInstallRunTimeOut,
     {kExclamation, "InstallRunTimeOutDesText", "InstallRunTimeOutQueText", "ConfirmText", "CancelText", true}},
    {MessageKind::kMd5Fail, {kExclamation, "MD5FailDesText", "MD5FailQueText", "ConfirmText", "CancelText", true}},
    {MessageKind::kUrlFail, {kExclamation, "UrlFailDexText", "UrlFailQueText", "ConfirmText", "CancelText", true}},
    {MessageKind::kInternetFail,
     {kExclamation, "InternetFailDesText", "InternetFailQueText", "ConfirmText", "CancelText", true}},
    {MessageKind::kInternetTimeout,
     {kExclamation, "InternetTimeoutDesText", "InternetTimeoutQueText", "ConfirmText", "CancelText", true}},
    {MessageKind::kNoEnoughSpace, {kExclamation, "NoEnoughSpaceDesText", {}, "OkButtonText", {}, true}},
    {MessageKind::kClickShortcut, {kExclamation, "ClickShortcutToLaunchText", {}, "ConfirmText", {}, true}},
    {MessageKind::kProxyAuth, {kExclamation, "ProxyAuthDesText", {}, "ConfirmText", {}, true}},
    {MessageKind::kDownloadBusy, {kExclamation, "DownloadBusyDesText", {}, "OkButtonText", {}, true}},
    {MessageKind::kSetupStillRunning, {kExclamation, "SetupStillRunningDesText", {}, "OkButtonText", {}, true}},
};

constexpr bool rowsFollowTheNumbers() {
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    if (toInt(kRows[i].kind) != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(std::size(kRows) == toInt(MessageKind::kLast) + 1, "every message kind has its row");
static_assert(rowsFollowTheNumbers(), "row i holds the kind numbered i");

}  // namespace

MessageTexts messageTexts(MessageKind kind) {
  const int index = toInt(kind);
  if (index < 0 || index > toInt(MessageKind::kLast)) return {};
  return kRows[index].texts;
}
