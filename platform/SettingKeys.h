// Every setting the programs read, in one list: its key, its type, its
// built-in default and what it means. Callers name a key from here and read
// it with setting(key) or settingMs(key) (Settings.h), so a key's default
// lives in one place, and docs/settings.md is written from this list.
//
// Settings that exist only so tests can shorten a designed wait carry the
// prefix "test_" and stand in their own group below; a product never sets
// them.
//
// Constant data; any thread.
#pragma once

#include <span>
#include <string_view>

#include "brand/Brand.h"

namespace platform::settings {

enum class Type { Text, Path, Milliseconds, Flag };

struct Key {
  std::string_view name;
  Type type;
  std::string_view builtin;  // empty: none, or worked out where it is read (said in the meaning)
  std::string_view meaning;
};

// Service addresses: the brand file's (brand/Brand.h).
inline constexpr Key kServiceListUrl{"service_list_url", Type::Text, brand::kServiceListUrl,
                                     "the service list file; its body is the service base address"};
inline constexpr Key kServiceFallbackUrl{"service_fallback_url", Type::Text, brand::kServiceFallbackUrl,
                                         "the service base used until discovery finds one"};
inline constexpr Key kLocationUrl{"location_url", Type::Text, brand::kLocationUrl, "the IP-geolocation service"};
inline constexpr Key kCollectUrl{"collect_url", Type::Text, brand::kCollectUrl, "where analytics hits go"};
inline constexpr Key kAlertUrl{"alert_url", Type::Text, brand::kAlertUrl,
                               "the alert service; the exception report goes to it + /api/exception/send"};
inline constexpr Key kAnalyticsPropertyId{"analytics_property_id", Type::Text, brand::kAnalyticsPropertyId,
                                          "the analytics property every hit names"};

// Trust and the machine.
inline constexpr Key kSignatureTrustStore{"signature_trust_store", Type::Path, "/etc/ssl/certs/ca-certificates.crt",
                                          "PEM file or hashed folder of CAs a setup's signature must chain to"};
inline constexpr Key kSignatureDenyList{"signature_deny_list", Type::Path, "",
                                        "PEM file of certificates a setup may not be signed with"};
inline constexpr Key kTlsCaFile{"tls_ca_file", Type::Path, "",
                                "CA bundle for https (downloads, the service, analytics hits); empty: the system's"};
inline constexpr Key kRegistryDir{
    "registry_dir", Type::Path, "",
    "folder of the registry store; empty: the system's (root) or the user's state folder"};
inline constexpr Key kProgramsDir{"programs_dir", Type::Path, "",
                                  "folder the default install folder goes in; empty: /opt (root) or ~/.local/opt"};
inline constexpr Key kSystemctlPath{"systemctl_path", Type::Path, "/usr/bin/systemctl",
                                    "the service manager's command, to stop the product's service"};
inline constexpr Key kServiceStopTimeoutMs{"service_stop_timeout_ms", Type::Milliseconds, "60000",
                                           "upper bound of the wait for the product's service to stop"};
inline constexpr Key kServicePollMs{"service_poll_ms", Type::Milliseconds, "250",
                                    "pause between two looks at the stopping service"};
inline constexpr Key kUrlOpener{"url_opener", Type::Path, "",
                                "program that opens web addresses; empty: the desktop's default handler"};
inline constexpr Key kDoNotTrack{"do_not_track", Type::Flag, "",
                                 "anything but empty or 0 keeps every report on the machine, as DO_NOT_TRACK does"};

// Test-only: each shortens a designed wait, nothing else.
inline constexpr Key kTestSetupPassMs{"test_setup_pass_ms", Type::Milliseconds, "1000",
                                      "one pass of the wait for the setup (a wait and a pause)"};
inline constexpr Key kTestSpeedTestStepMs{"test_speed_test_step_ms", Type::Milliseconds, "1000",
                                          "the pause between two samples of the speed test"};
inline constexpr Key kTestNoSpeedMs{"test_no_speed_ms", Type::Milliseconds, "3000",
                                    "no byte for this long sends the no-speed event"};
inline constexpr Key kTestNoProgressMs{"test_no_progress_ms", Type::Milliseconds, "30000",
                                       "no byte for this long gives the download up"};
inline constexpr Key kTestWeblogRequestMs{"test_weblog_request_timeout_ms", Type::Milliseconds, "6000",
                                          "the connect and per-read limits of a service request"};
inline constexpr Key kTestHitConnectMs{"test_analytics_hit_connect_timeout_ms", Type::Milliseconds, "15000",
                                       "the connect limit of an analytics hit"};
inline constexpr Key kTestHitMs{"test_analytics_hit_timeout_ms", Type::Milliseconds, "20000",
                                "the whole limit of an analytics hit"};

// Every key, in the order above.
std::span<const Key> all();

}  // namespace platform::settings
