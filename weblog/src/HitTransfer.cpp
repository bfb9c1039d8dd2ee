#include "HitTransfer.h"

#include "ErrorLog.h"
#include "HttpGet.h"
#include "platform/CurlDefaults.h"
#include "platform/Folders.h"
#include "platform/Settings.h"

namespace weblog {
namespace {

std::string codeText(int code) {
  return "[" + std::to_string(code) + "]\n";
}

}  // namespace

size_t HitTransfer::onBody(char* data, size_t size, size_t count, void* user) {
  auto* self = static_cast<HitTransfer*>(user);
  // Beyond the cap it is not the service's image. The answer is inflated as
  // it arrives, so reading on would let a small compressed answer grow
  // without end.
  return keepWithin(self->responseText_, data, size * count, kMaxResponseBytes, self->cut_);
}

void HitTransfer::Prepare() {
  responseText_.clear();
  responseCode_ = 200;
  ready_ = false;
  handle_ = curl_easy_init();
  if (!handle_) {
    LogError("Failed to create CURL connection\n");
    return;
  }
  if (const CURLcode defaults = platform::applyCurlDefaults(handle_, platform::setting(platform::settings::kTlsCaFile));
      defaults != CURLE_OK) {
    return LogError("Failed to set the shared options " + codeText(defaults));
  }
  const std::string tempFolder = platform::userTempFolder();
  if (!tempFolder.empty()) {
    cookieFile_ = tempFolder + "cloud";
    curl_easy_setopt(handle_, CURLOPT_COOKIEFILE, cookieFile_.c_str());
    curl_easy_setopt(handle_, CURLOPT_COOKIEJAR, cookieFile_.c_str());
  }
  curl_easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, "");

  CURLcode code =
      curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS,
                       static_cast<long>(platform::settingMs(platform::settings::kTestHitConnectMs).count()));
  if (code != CURLE_OK) return LogError("Failed to set connection time out " + codeText(code));
  code = curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS,
                          static_cast<long>(platform::settingMs(platform::settings::kTestHitMs).count()));
  if (code != CURLE_OK) return LogError("Failed to set time out " + codeText(code));
  code = curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HitTransfer::onBody);
  if (code != CURLE_OK) return LogError("Failed to set CURLOPT_WRITEFUNCTION [" + std::to_string(code) + "]");
  code = curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
  if (code != CURLE_OK) return LogError("Failed to set CURLOPT_WRITEDATA " + codeText(code));
  code = curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
  if (code != CURLE_OK) return LogError("Failed to CURLOPT_FOLLOWLOCATION " + codeText(code));
  ready_ = true;
}

int HitTransfer::Post(const std::string& url, const std::string& headerText, const std::string& body) {
  responseCode_ = 200;
  responseText_.clear();
  cut_ = false;
  // A handle whose preparation stopped early may lack its time limits or
  // its body collector.
  if (!handle_ || !ready_) {
    LogError("Failed to perform request " + codeText(CURLE_FAILED_INIT));
    return CURLE_FAILED_INIT;
  }
  CURLcode code = platform::setCurlUrl(handle_, url);
  if (code != CURLE_OK) {
    LogError("Failed to set error buffer " + codeText(code));
    return code;
  }
  curl_slist* headers = headerText.empty() ? nullptr : curl_slist_append(nullptr, headerText.c_str());
  code = curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers);
  if (code == CURLE_OK) {
    code = curl_easy_setopt(handle_, CURLOPT_POST, 1L);
    if (code != CURLE_OK) LogError("Failed to set CURLOPT_POST " + codeText(code));
  } else {
    LogError("Failed to set CURLOPT_HTTPHEADER " + codeText(code));
  }
  if (code == CURLE_OK) {
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    code = curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, body.c_str());
    if (code != CURLE_OK) LogError("Failed to set CURLOPT_POSTFIELDS " + codeText(code));
  }
  if (code == CURLE_OK) {
    code = curl_easy_perform(handle_);
    if (code == CURLE_OK) code = curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &responseCode_);
    if (cut_) LogError("Answer cut at " + std::to_string(kMaxResponseBytes) + " bytes\n");
    if (code != CURLE_OK) LogError("Failed to perform request " + codeText(code));
  }
  // The handle outlives this call: it must not keep pointers to the list
  // or the body freed here.
  curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, nullptr);
  curl_slist_free_all(headers);
  return code;
}

void HitTransfer::Release() {
  if (handle_) curl_easy_cleanup(handle_);
  handle_ = nullptr;
  ready_ = false;
}

}  // namespace weblog
