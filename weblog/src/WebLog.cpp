#include "WebLog.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "ClientId.h"
#include "HttpGet.h"
#include "platform/MachineInfo.h"
#include "platform/Registry.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Tick.h"
#include "weblog/UrlEncode.h"

namespace weblog {
namespace {

using platform::registry::Root;

std::string padded(int value) {
  return platform::formatText("%08d", value);
}

std::string orEmpty(const char* text) {
  return text ? std::string(text) : std::string();
}

// Steps over index commas, then takes the text up to the next one. In "a,b,c" field 1 is "b", but
// field 2 is empty because no comma closes it.
std::string field(std::string_view text, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
  const std::size_t end = text.find(',', start);
  if (end == std::string_view::npos) return {};  // the field must end with a comma
  return std::string(text.substr(start, std::min(end - start, WebLog::kMaxLocationField)));
}

}  // namespace

WebLog::WebLog()
    : serviceBase_(platform::setting(platform::settings::kServiceFallbackUrl)), createdTick_(platform::tickCount()) {
  hitTransfer_.Prepare();
}

WebLog::~WebLog() {
  hitTransfer_.Release();
}

int WebLog::getWithRetries(const std::string& address, std::string& text, int attempts) {
  // A failed attempt may leave part of an answer behind; only a whole
  // answer reaches the caller's text, never glued to a failed one.
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::string answer;
    if (HttpGet(address, answer) == 0) {
      text += answer;
      return 0;
    }
  }
  return -1;
}

// When all attempts fail, the current base address stays as it was and -1 is returned. An answer
// that arrives but does not contain "http" switches to the fallback address and still counts as
// success.
int WebLog::DiscoverService() {
  std::string body;
  if (getWithRetries(platform::setting(platform::settings::kServiceListUrl), body, kServiceAttempts) != 0) return -1;
  if (!body.empty() && body.find("http") != std::string::npos) {
    // An editor or a web host may add a line break or blanks around the
    // address, which would make every address built from it unusable.
    serviceBase_ = std::string(platform::trimBlanks(body));
  } else {
    serviceBase_ = platform::setting(platform::settings::kServiceFallbackUrl);
  }
  return 0;
}

bool WebLog::readIdentity(std::string& guid, std::string& userId) const {
  const auto storedGuid = platform::registry::readString(Root::LocalMachine, kIdentityKey, "guid");
  if (!storedGuid || storedGuid->size() > kMaxIdentityValueBytes) return false;
  // Set before the user id is checked: when only the user id is missing, the caller gets false
  // together with the stored guid, and QueryUser keeps that guid so that CreateLocalIdentity does
  // not replace it.
  guid = *storedGuid;
  const auto storedUser = platform::registry::readString(Root::LocalMachine, kIdentityKey, "user_id");
  if (!storedUser || storedUser->size() > kMaxIdentityValueBytes) return false;
  userId = *storedUser;
  return true;
}

// Both values are written before the results are combined, so a failure of the first does not skip
// the second.
bool WebLog::writeIdentity() const {
  const bool guidWritten = platform::registry::writeString(Root::LocalMachine, kIdentityKey, "guid", guid_);
  const bool userWritten = platform::registry::writeString(Root::LocalMachine, kIdentityKey, "user_id", userId_);
  return guidWritten && userWritten;
}

// Returns 0 when the user id is known, -1 when the stored identity is incomplete or the service
// answers with blank text, and -2 when the request fails. EnsureUser creates an identity only on
// -1, so a network failure never overwrites the stored one. A user id from the service is kept in
// this object and not written to the registry.
int WebLog::QueryUser() {
  std::string storedGuid;
  std::string storedUser;
  if (!readIdentity(storedGuid, storedUser)) {
    guid_ = storedGuid;
    userId_.clear();
    return -1;
  }
  if (platform::doNotTrack()) {
    // Asking the service would send the machine's guid: the stored identity
    // is handed out as it stands, without a request.
    guid_ = storedGuid;
    userId_ = storedUser;
    return 0;
  }
  std::string body;
  if (getWithRetries(serviceBase_ + "/QueryUser?guid=" + storedGuid, body, kServiceAttempts) != 0) return -2;
  guid_ = storedGuid;
  // The answer may end in a line break, which would make every later log
  // address invalid.
  const std::string_view answered = platform::trimBlanks(body);
  if (!answered.empty()) {
    userId_ = std::string(answered);
    return 0;
  }
  userId_ = storedUser;
  return -1;
}

int WebLog::CreateLocalIdentity() {
  if (guid_.empty()) {
    const platform::Guid g = platform::randomGuid();
    guid_ = platform::formatText("%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", unsigned(g.data1),
                                 unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                                 g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  }
  if (outIp_.empty() || country_.empty()) LookUpLocation();
  userId_ = "1001";
  writeIdentity();
  return 0;
}

// The result is 0 even when nobody was identified, so callers must look at the texts: on a new
// object both are empty after a failed request. The pointers lead into guid_ and userId_ and hold
// only until those change or the object is destroyed.
int WebLog::EnsureUser(const char** guid, const char** userId) {
  DiscoverService();
  if (QueryUser() == -1) CreateLocalIdentity();
  if (guid) *guid = guid_.c_str();
  if (userId) *userId = userId_.c_str();
  return 0;
}

// Makes up to five requests, one before the loop and four in it. No text at all after the first
// returns 0 with the location unchanged, so 0 does not prove that a location was found.
int WebLog::LookUpLocation() {
  if (platform::doNotTrack()) return -1;
  const std::string address = platform::setting(platform::settings::kLocationUrl);
  std::string text;
  HttpGet(address, text);
  if (text.empty()) return 0;
  for (int attempt = 1; attempt < kLocationAttempts && text.find("success") == std::string::npos; ++attempt) {
    HttpGet(address, text);
  }
  if (text.find("success") == std::string::npos) return -1;
  // For "success,A,B,C,D,E,F" the country is "A", the city "E" and the address "F". The address is
  // taken after the last comma because field() would refuse a part that no comma closes.
  country_ = field(text, 1);
  city_ = field(text, 5);
  const std::size_t lastComma = text.rfind(',');
  outIp_ = lastComma == std::string::npos ? std::string() : text.substr(lastComma + 1, kMaxLocationField);
  return 0;
}

// The answer pointer is set only on success and leads into downloaderAnswer_, which the next call
// clears even if it then fails. The caller must copy the text to keep it longer.
int WebLog::QueryDownloader(const char** answer, int softwareId, int languageId, int siteId) {
  downloaderAnswer_.clear();
  if (softwareId == 0 || languageId == 0 || siteId == 0) return -1;
  softwareIdText_ = padded(softwareId);
  const std::string address = serviceBase_ + "/QueryDownloader?LanguageId=" + padded(languageId) +
                              "&SoftWareID=" + softwareIdText_ + "&SiteID=" + padded(siteId);
  if (getWithRetries(address, downloaderAnswer_, kServiceAttempts) != 0) return -1;
  if (answer) *answer = downloaderAnswer_.c_str();
  return 0;
}

// Its answer has its own buffer, so a QueryDownloader call does not disturb it.
int WebLog::QueryTools(const char** answer, int softwareId, int languageId) {
  toolsAnswer_.clear();
  if (softwareId == 0 || languageId == 0) return -1;
  const std::string address =
      serviceBase_ + "/QueryTools?LanguageId=" + padded(languageId) + "&SoftWareID=" + padded(softwareId);
  if (getWithRetries(address, toolsAnswer_, kServiceAttempts) != 0) return -1;
  if (answer) *answer = toolsAnswer_.c_str();
  return 0;
}

int WebLog::AddUserLog(int opId, int result, const char* resultData, int softwareId, int languageId, int siteId,
                       const char* curVersion, const char* regEmail, int activityId, int versionId) {
  // Runs before the checks, so the time is kept even when this entry is refused, and later entries
  // repeat it. 90,500 ms gives 90; under a second gives 0, which is sent as an empty UseTime.
  if (opId == 10202) useTimeSeconds_ = (platform::tickCount() - createdTick_) / 1000;
  if (opId == 0) return -1;
  // An empty guid means that EnsureUser has not identified the machine yet.
  if (softwareId == 0 || guid_.empty()) return -1;
  if (platform::doNotTrack()) return -1;
  if (outIp_.empty() || country_.empty()) LookUpLocation();
  // The location texts and the user id come from the network: encoded,
  // they cannot add or change parameters of the maker's request.
  const std::string address =
      serviceBase_ + "/AddUserLog?USER_ID=" + UrlEncode(userId_) + "&OP_ID=" + padded(opId) +
      "&SoftWareID=" + padded(softwareId) + "&RegEmail=" + orEmpty(regEmail) +
      "&UseTime=" + (useTimeSeconds_ ? std::to_string(useTimeSeconds_) : "") + "&Location=" + UrlEncode(country_) +
      "&City=" + UrlEncode(city_) + "&OutIP=" + UrlEncode(outIp_) + "&LanguageId=" + padded(languageId) +
      "&Result=" + padded(result) + "&ResultData=" + orEmpty(resultData) + "&SiteID=" + padded(siteId) +
      "&CurVersion=" + orEmpty(curVersion) + "&ActivityID=" + padded(activityId) + "&VersionID=" + padded(versionId);
  std::string body;
  // Sent once, without the retries of the queries. HttpGet adds text only for a 200 answer, so a
  // body that is not empty is the sign of success.
  HttpGet(address, body);
  return body.empty() ? -1 : 0;
}

// Unlike AddUserLog this needs no guid, so a report can go out before the machine is identified,
// with an empty USER_ID.
int WebLog::ReportLog(int softwareId, const char* email, const char* content, const char* uploadId) {
  if (softwareId == 0) return -1;
  if (platform::doNotTrack()) return -1;
  if (outIp_.empty() || country_.empty()) LookUpLocation();
  const std::string address = serviceBase_ + "/ReportLog?USER_ID=" + UrlEncode(userId_) +
                              "&SoftWareID=" + padded(softwareId) + "&Email=" + orEmpty(email) +
                              "&OutIP=" + UrlEncode(outIp_) + "&Content=" + UrlEncode(orEmpty(content)) +
                              "&UploadID=" + orEmpty(uploadId);
  std::string body;
  HttpGet(address, body);
  return body.empty() ? -1 : 0;
}

const std::string& WebLog::clientId() {
  // call_once lets several sending threads arrive together: one computes the id while the others
  // wait. It never changes afterwards, so reading it needs no lock.
  std::call_once(clientIdFound_, [this] { clientId_ = GetClientId(); });
  return clientId_;
}

int WebLog::SendEventHit(const char* tid, const char* appName, const char* appVersion, const char* category,
                         const char* action, const char* label, const char* customDimensions) {
  const auto empty = [](const char* text) { return !text || !*text; };
  if (empty(tid) || empty(appName) || empty(appVersion) || empty(category) || empty(action) ||
      empty(customDimensions)) {
    return -2;
  }
  if (platform::doNotTrack()) return -1;
  const std::string body = "v=1&tid=" + UrlEncode(tid) + "&cid=" + UrlEncode(clientId()) +
                           "&t=event&ec=" + UrlEncode(category) + "&ea=" + UrlEncode(action) +
                           "&el=" + UrlEncode(orEmpty(label)) + "&an=" + UrlEncode(appName) +
                           "&av=" + UrlEncode(appVersion) + customDimensions;
  // The prepared transfer serves one hit at a time. A hit that finds it
  // busy (the reporter's sender inside a hit to a slow collector) must not
  // wait behind it: "Close" at the end of a run goes out at once, on a
  // transfer of its own.
  std::unique_lock<std::mutex> prepared(hitTransferBusy_, std::try_to_lock);
  std::optional<HitTransfer> own;
  HitTransfer* transfer = &hitTransfer_;
  if (!prepared.owns_lock()) {
    own.emplace();
    own->Prepare();
    transfer = &*own;
  }
  if (transfer->Post(platform::setting(platform::settings::kCollectUrl), "", body) != 0) return -1;
  if (transfer->responseCode() != 200 || transfer->responseText().empty()) return -1;
  return transfer->responseText().compare(0, 3, "GIF") == 0 ? 0 : -3;
}

}  // namespace weblog
