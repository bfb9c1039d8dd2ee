#include "platform/CurlDefaults.h"

#include "platform/Text.h"
#include "platform/TrustedPath.h"

namespace platform {

CURLcode applyCurlDefaults(CURL* curl, const std::string& caFile) {
  CURLcode rc = curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (rc == CURLE_OK && !caFile.empty()) {
    // A bundle another user could add a CA to is refused, not replaced by
    // the system's: the transfer fails.
    rc = isTrustedPath(caFile) ? curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str()) : CURLE_SSL_CACERT_BADFILE;
  }
  return rc;
}

namespace {

bool isHttps(std::string_view url) {
  return url.size() >= 6 && iequalsAscii(url.substr(0, 6), "https:");
}

}  // namespace

bool redirectAllowed(std::string_view from, std::string_view to) {
  return !isHttps(from) || isHttps(to);
}

CURLcode setCurlUrl(CURL* curl, const std::string& url) {
  const bool secure = isHttps(url);
  CURLcode rc = curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  return rc;
}

}  // namespace platform
