/*
 * Looks up the icon and text item names of a message kind in a constant table whose row number is
 * the kind's number.
 */
#include "install/MessageKind.h"

namespace {

constexpr std::string_view kHelp = "skin\\message_help.png";
constexpr std::string_view kExclamation = "skin\\message_exclamation.png";

// Rows follow the enum's values: kPathError is 4 and takes the fifth row. Inserting, removing or
// moving a row would give the kinds after it the wrong texts. The last field hides the "no"
// button, even where a text is named for it, as in row 3.
constexpr MessageTexts kTexts[] = {
    {kHelp, "ReplaceDesText", "ReplaceQueText", "ReplaceText", "CancelText", false},
    {{}, {}, {}, {}, {}, false},
    {kHelp, "CancelDesText", "CancelQueText", "YesText", "NoText", false},
    {kHelp, "AppExistDesText", "AppExistQueText", "OkButtonText", "NoText", true},
    {kExclamation, "PathErrorDesText", {}, "OkButtonText", {}, true},
    {{}, {}, {}, {}, {}, false},
    {kExclamation, "InstallRunTimeOutDesText", "InstallRunTimeOutQueText", "ConfirmText", "CancelText", true},
    {kExclamation, "MD5FailDesText", "MD5FailQueText", "ConfirmText", "CancelText", true},
    {kExclamation, "UrlFailDexText", "UrlFailQueText", "ConfirmText", "CancelText", true},
    {kExclamation, "InternetFailDesText", "InternetFailQueText", "ConfirmText", "CancelText", true},
    {kExclamation, "InternetTimeoutDesText", "InternetTimeoutQueText", "ConfirmText", "CancelText", true},
    {kExclamation, "NoEnoughSpaceDesText", {}, "OkButtonText", {}, true},
    {kExclamation, "ClickShortcutToLaunchText", {}, "ConfirmText", {}, true},
};

}  // namespace

// A number such as -1 or 13 can reach this through a cast; it gets a default MessageTexts instead
// of a read outside the table.
MessageTexts messageTexts(MessageKind kind) {
  const int index = toInt(kind);
  if (index < 0 || index >= static_cast<int>(std::size(kTexts))) return {};
  return kTexts[index];
}
