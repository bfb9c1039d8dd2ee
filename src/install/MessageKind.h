// The message kinds the install workflow raises, by the numbers the message
// box knows them by (the language file's item names beside them).
#pragma once

namespace MessageKind {

inline constexpr int kAppExist = 3;           // "AppExistDesText"
inline constexpr int kPathError = 4;          // "PathErrorDesText"
inline constexpr int kInstallRunTimeOut = 6;  // "InstallRunTimeOutDesText"
inline constexpr int kMd5Fail = 7;            // "MD5FailDesText"
inline constexpr int kUrlFail = 8;            // "UrlFailDexText"
inline constexpr int kInternetFail = 9;       // "InternetFailDesText"
inline constexpr int kInternetTimeout = 10;   // "InternetTimeoutDesText"
inline constexpr int kNoEnoughSpace = 11;     // "NoEnoughSpaceDesText"

}  // namespace MessageKind
