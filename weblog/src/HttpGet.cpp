#include "HttpGet.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "ErrorLog.h"
#include "platform/CurlDefaults.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Tick.h"

namespace weblog {
namespace {

struct Transfer {
  CURL* curl = nullptr;
  std::string body;
  bool cut = false;
  // The answer came in an encoding the request did not ask for (it asks for
  // none): its bytes are not the answer's text.
  bool unaskedEncoding = false;
  // Receive time-out: the time the connection was made, or of the last
  // header line or body byte since.
  bool connected = false;
  std::uint64_t lastProgressTick = 0;
  curl_off_t lastReceived = 0;
  long receiveTimeoutMs = 0;
};

bool startsWithNoCase(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() && platform::iequalsAscii(line.substr(0, prefix.size()), prefix);
}

// A header line is something received: the wait for the body starts again.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  transfer->lastProgressTick = platform::tickCount64();
  const std::string_view line(data, size * count);
  // Each answer of a redirect chain has its own header.
  if (startsWithNoCase(line, "HTTP/")) transfer->unaskedEncoding = false;
  // No coding is asked for. libcurl would hand over a compressed content
  // coding as it came, and undoes a compressed transfer coding by itself,
  // bomb or not: neither is the answer's text (chunked framing is no coding
  // of the text).
  const bool content = startsWithNoCase(line, "Content-Encoding:");
  if (content || startsWithNoCase(line, "Transfer-Encoding:")) {
    std::string_view codings = line.substr(content ? 17 : 18);
    while (!codings.empty()) {
      const std::size_t comma = codings.find(',');
      const std::string_view coding = platform::trimBlanks(codings.substr(0, comma));
      codings = comma == std::string_view::npos ? std::string_view() : codings.substr(comma + 1);
      if (coding.empty() || platform::iequalsAscii(coding, "identity")) continue;
      if (!content && platform::iequalsAscii(coding, "chunked")) continue;
      transfer->unaskedEncoding = true;
      return 0;  // abandons the transfer
    }
  }
  return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  return keepWithin(transfer->body, data, size * count, kMaxKeptBytes, transfer->cut);
}

// Connecting has its own limit (libcurl's connect time-out). After it, the
// receive limit counts from the connection, then from the last header line
// or body byte, as a per-read limit does; libcurl's own low-speed limit
// averages over seconds instead, and its total limit counts from the start.
int onProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::uint64_t now = platform::tickCount64();
  if (!transfer->connected) {
    curl_off_t connectTime = 0;
    curl_easy_getinfo(transfer->curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    transfer->lastProgressTick = now;
    transfer->connected = connectTime > 0;
    return 0;
  }
  if (received != transfer->lastReceived) {
    transfer->lastReceived = received;
    transfer->lastProgressTick = now;
    return 0;
  }
  return now - transfer->lastProgressTick > static_cast<std::uint64_t>(transfer->receiveTimeoutMs) ? 1 : 0;
}

// The address without its query text, which may carry the machine's identity.
std::string_view withoutQuery(std::string_view address) {
  return address.substr(0, address.find('?'));
}

}  // namespace

int HttpGet(const std::string& address, std::string& appendTo) {
  CURL* curl = curl_easy_init();
  if (!curl) {
    (void)std::fputs("Internet Open Fail!\n\r", stdout);  // a note to the console; the result tells the caller
    return -1;
  }
  Transfer transfer;
  transfer.curl = curl;
  transfer.receiveTimeoutMs = static_cast<long>(platform::settingMs(platform::settings::kTestWeblogRequestMs).count());
  transfer.lastProgressTick = platform::tickCount64();
  // Each wait of its own cannot end a server that sends a byte or a header
  // line just before every limit: the whole answer gets one connect and one
  // receive limit's worth, 12 s by default.
  const long wholeAnswerMs = 2 * transfer.receiveTimeoutMs;

  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Accept: */*");
  headers = curl_slist_append(headers, "Accept-Language: zh-cn");
  headers = curl_slist_append(
      headers, "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)");
  // Every answer comes from the origin, never from a cache on the way.
  headers = curl_slist_append(headers, "Pragma: no-cache");

  if (platform::applyCurlDefaults(curl, platform::setting(platform::settings::kTlsCaFile)) != CURLE_OK) {
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return -1;
  }
  platform::setCurlUrl(curl, address);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, transfer.receiveTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, wholeAnswerMs);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);

  if (transfer.cut) {
    LogError("HttpGet: answer of " + std::string(withoutQuery(address)) + " cut at " + std::to_string(kMaxKeptBytes) +
             " bytes\n");
  }
  if (transfer.unaskedEncoding) {
    LogError("HttpGet: answer of " + std::string(withoutQuery(address)) + " in an encoding not asked for\n");
    return -1;
  }
  if (status == 0) {
    (void)std::fputs("can not open the URL!", stdout);  // as above
    return -1;
  }
  if (status != 200) return -1;
  appendTo += transfer.body;
  return result == CURLE_OK ? 0 : -1;
}

std::size_t keepWithin(std::string& body, const char* data, std::size_t bytes, std::size_t cap, bool& cut) {
  const std::size_t room = cap - std::min(cap, body.size());
  if (bytes > room) {
    body.append(data, room);
    cut = true;
    return 0;
  }
  body.append(data, bytes);
  return bytes;
}

}  // namespace weblog
