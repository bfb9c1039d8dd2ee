#include "telemetry/ExceptionReport.h"

#include <cstdlib>
#include <string_view>

#include "engine/CLibcurlTool.h"
#include "log/Log.h"
#include "platform/Settings.h"

namespace {}  // namespace

// The origin is appended directly to the code: product 7, origin 2 and a failed MD5 alone give
// "pid=7&type=2&exception_code=MD5_Check_Fail_Cfg2". Numbers and fixed words need no URL encoding.
std::string ExceptionReportBody(int reportProductId, int loadOrigin, bool md5Failed, bool signatureFailed) {
  const char* code = md5Failed && signatureFailed ? "MD5_Hash_Check_Fail_Cfg"
                     : md5Failed                  ? "MD5_Check_Fail_Cfg"
                                                  : "Hash_Check_Fail_Cfg";
  return "pid=" + std::to_string(reportProductId) + "&type=2&exception_code=" + code + std::to_string(loadOrigin);
}

int SendExceptionReport(int reportProductId, int loadOrigin, bool md5Failed, bool signatureFailed) {
  const std::string body = ExceptionReportBody(reportProductId, loadOrigin, md5Failed, signatureFailed);
  const std::string url = platform::setting(platform::settings::kAlertUrl) + "/api/exception/send";
  // The user asked for no reports to leave the machine.
  if (platform::doNotTrack()) {
    QMLOG << " Send error report: " << body << ", not sent (DO_NOT_TRACK)";
    return -1;
  }
  std::string response;
  const int result = CLibcurlTool::httpPostContent(url, body, response, "");
  QMLOG << " Send error report: " << body << ", response is " << response << ", return " << result;
  return result;
}
