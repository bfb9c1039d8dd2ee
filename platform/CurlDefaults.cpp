#include "platform/CurlDefaults.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "platform/Text.h"
#include "platform/TrustedPath.h"

namespace platform {
namespace {

// An environment variable's value; an empty one counts as unset, as curl has it.
const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// A trust store another user could add a CA to is refused, not replaced by
// the system's: the transfer fails.
CURLcode setTrusted(CURL* curl, CURLoption option, const char* path) {
  return isTrustedPath(path) ? curl_easy_setopt(curl, option, path) : CURLE_SSL_CACERT_BADFILE;
}

CURLcode applyTrustStore(CURL* curl, const std::string& caFile) {
  if (!caFile.empty()) return setTrusted(curl, CURLOPT_CAINFO, caFile.c_str());
  // curl's own order: CURL_CA_BUNDLE alone, else the two OpenSSL names.
  if (const char* bundle = environment("CURL_CA_BUNDLE")) return setTrusted(curl, CURLOPT_CAINFO, bundle);
  CURLcode rc = CURLE_OK;
  if (const char* file = environment("SSL_CERT_FILE")) rc = setTrusted(curl, CURLOPT_CAINFO, file);
  if (const char* dir = environment("SSL_CERT_DIR"); rc == CURLE_OK && dir != nullptr) {
    rc = setTrusted(curl, CURLOPT_CAPATH, dir);
  }
  return rc;
}

std::mutex refusalLock;
std::string& lastRefusal() {
  static std::string name;
  return name;
}

bool isHttps(std::string_view url) {
  return url.size() >= 6 && iequalsAscii(url.substr(0, 6), "https:");
}

}  // namespace

CURLcode applyCurlDefaults(CURL* curl, const std::string& caFile) {
  CURLcode rc = curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (rc == CURLE_OK) rc = applyTrustStore(curl, caFile);
  // Basic alone would send the password in the clear to a proxy that asks
  // for Digest and leave a Digest, NTLM or Negotiate proxy unanswered.
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
  // A tunnel's own answers (its 407 challenges, "200 Connection
  // established") are the proxy's, not the server's: readers of the header
  // text never see them.
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  return rc;
}

bool redirectAllowed(std::string_view from, std::string_view to) {
  return !isHttps(from) || isHttps(to);
}

CURLcode setCurlUrl(CURL* curl, const std::string& url) {
  const bool secure = isHttps(url);
  CURLcode rc = curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  return rc;
}

std::string proxyNameFor(std::string_view url) {
  // libcurl's names: plain http reads only the lower-case variable (the
  // upper-case one can be set by a web server's request in CGI programs).
  const char* proxy = isHttps(url) ? environment("https_proxy") : environment("http_proxy");
  if (proxy == nullptr && isHttps(url)) proxy = environment("HTTPS_PROXY");
  if (proxy == nullptr) proxy = environment("all_proxy");
  if (proxy == nullptr) proxy = environment("ALL_PROXY");
  if (proxy == nullptr) return {};
  std::string_view address(proxy);
  if (const auto scheme = address.find("://"); scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  address = address.substr(0, address.find_first_of("/?#"));
  // The credentials stay out of every message and log line.
  if (const auto at = address.rfind('@'); at != std::string_view::npos) address.remove_prefix(at + 1);
  std::string name;
  for (const char c : address) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']' ||
        c == '_') {
      name += c;
    }
  }
  return name;
}

std::string withoutProxyChallenges(std::string_view headerText) {
  std::string kept;
  while (!headerText.empty()) {
    // One response: its status line up to the blank line after its header.
    std::size_t end = headerText.find("\r\n\r\n");
    end = end == std::string_view::npos ? headerText.size() : end + 4;
    const std::string_view response = headerText.substr(0, end);
    headerText.remove_prefix(end);
    const std::size_t blank = response.find(' ');
    const bool challenge = response.size() >= 5 && iequalsAscii(response.substr(0, 5), "HTTP/") &&
                           blank != std::string_view::npos && response.substr(blank + 1, 4) == "407 ";
    if (!challenge) kept += response;
  }
  return kept;
}

bool proxyAsksForCredentials(const std::string& url) {
  const std::string proxy = proxyNameFor(url);
  if (proxy.empty()) return false;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return false;
  CURLcode rc = applyCurlDefaults(curl);
  if (rc == CURLE_OK) rc = setCurlUrl(curl, url);
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 3L);
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  long connectCode = 0, responseCode = 0;
  if (rc == CURLE_OK) {
    // Its result is what the answer said; a tunnel the proxy refused fails
    // the request, and the proxy's status is kept apart for that case.
    curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode);
  }
  curl_easy_cleanup(curl);
  if (connectCode != 407 && responseCode != 407) return false;
  std::lock_guard hold(refusalLock);
  lastRefusal() = proxy;
  return true;
}

std::string refusingProxy() {
  std::lock_guard hold(refusalLock);
  return lastRefusal();
}

}  // namespace platform
