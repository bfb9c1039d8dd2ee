// The settings the service client reads (platform::setting), with their
// built-in defaults on reserved example domains until the maker gives real
// addresses. Each is read where it is used, so a change applies to the next
// request.
#pragma once

#include <chrono>
#include <string>

namespace weblog {

// The service list file on the maker's web host; its body is the service base.
inline constexpr const char* kServiceListKey = "service_list_url";
inline constexpr const char* kServiceListDefault = "https://www.quillmarsh.example/downloads/service/softwarelog.txt";
// The service base used until discovery finds one (and when the list is unusable).
inline constexpr const char* kFallbackServiceKey = "service_fallback_url";
inline constexpr const char* kFallbackServiceDefault = "https://service.quillmarsh.example";
// The IP-geolocation service, answering comma-separated text.
inline constexpr const char* kLocationKey = "location_url";
inline constexpr const char* kLocationDefault = "http://location.quillmarsh.example/csv";
// The analytics collection address (plain HTTP, path "/collect").
inline constexpr const char* kCollectKey = "collect_url";
inline constexpr const char* kCollectDefault = "http://collect.quillmarsh.example/collect";

// Test-only: the 6 s connect and receive limits of every service request,
// and the 15 s connect / 20 s total limits of an analytics hit, so tests
// against stalling servers finish in seconds.
inline constexpr const char* kRequestTimeoutKey = "weblog_request_timeout_ms";
inline constexpr long kRequestTimeoutDefaultMs = 6000;
inline constexpr const char* kHitConnectTimeoutKey = "analytics_hit_connect_timeout_ms";
inline constexpr long kHitConnectTimeoutDefaultMs = 15000;
inline constexpr const char* kHitTimeoutKey = "analytics_hit_timeout_ms";
inline constexpr long kHitTimeoutDefaultMs = 20000;

// A positive number of milliseconds from the setting, else the default.
long timeoutSettingMs(const char* key, long defaultMs);

// DO_NOT_TRACK=1 in the environment: no analytics hit, location look-up,
// log request or identity question (it carries the machine's guid) leaves
// the machine.
bool doNotTrack();

}  // namespace weblog
