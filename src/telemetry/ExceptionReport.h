// The report to the maker's alert service when the downloaded setup fails
// verification: one form POST, sent on the install thread, outcome only
// logged. The address is the setting "alert_url" (an https address) followed
// by "/api/exception/send".
#pragma once

#include <string>

// "pid=%d&type=2&exception_code=" and the code of the failed checks
// ("MD5_Hash_Check_Fail_Cfg%d", "MD5_Check_Fail_Cfg%d" or
// "Hash_Check_Fail_Cfg%d", with the configuration's load origin).
std::string ExceptionReportBody(int reportProductId, int loadOrigin, bool md5Failed, bool signatureFailed);

// Posts the report and logs " Send error report: ..."; returns the libcurl
// result. Called only when at least one check failed. Blocks the caller for
// the post (at most 10 seconds).
int SendExceptionReport(int reportProductId, int loadOrigin, bool md5Failed, bool signatureFailed);
