// The options every HTTP transfer of the programs shares, set in one place:
// the download engine's transfers, the service client's queries and the
// analytics hit all start from them and add only what is their own.
//
// Threads: any; the functions touch only the handle they are given (and
// read the environment, which nobody changes while transfers run).
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace platform {

// What is set: no signals (transfers run on many threads), only http and
// https for every connection, redirects included (addresses come from
// servers and must never reach a local file), at most five redirects,
// certificate and host checks on, and the trust store: `caFile` when it is
// not empty (the product's own setting), else what curl and OpenSSL
// programs read from the environment: CURL_CA_BUNDLE (a file), else
// SSL_CERT_FILE (a file) and SSL_CERT_DIR (a hashed folder), else the
// system's. A store named there that is another user's or that others may
// change is refused (CURLE_SSL_CACERT_BADFILE, the transfer fails;
// TrustedPath.h). A proxy (libcurl reads http_proxy, https_proxy, no_proxy)
// gets the credentials of its address by whatever scheme it asks for: Basic,
// Digest, NTLM or Negotiate. Returns the first option libcurl refused, or
// CURLE_OK.
CURLcode applyCurlDefaults(CURL* curl, const std::string& caFile = {});

// Sets the address of the next request; every transfer sets its address
// through this. Redirects from an https address
// stay on https: a server (or whoever sits between) could otherwise move a
// request that was meant to be private and checked onto plain http.
CURLcode setCurlUrl(CURL* curl, const std::string& url);

// The same rule for a redirect followed by hand: false when `from` is an
// https address and `to` is not.
bool redirectAllowed(std::string_view from, std::string_view to);

// The proxy the environment names for `url` as libcurl picks it (the
// scheme's variable, then all_proxy), shown as host:port: no scheme, no
// credentials, only the characters a host and port are written with.
// Empty when the environment names none.
std::string proxyNameFor(std::string_view url);

// Header text collected over a chain of responses, without the proxy's 407
// challenges that libcurl answered by itself on the way (with Digest, NTLM
// or Negotiate there is always one): what is left reads as if no proxy had
// asked.
std::string withoutProxyChallenges(std::string_view headerText);

// Asks the proxy that stands between us and `url` for the address once more
// (a header request, bounded by a few seconds) and tells whether it answers
// 407: it wants credentials, or better ones than its address gives. False
// at once when the environment names no proxy for `url`. A 407 is kept:
// refusingProxy() names that proxy from then on.
bool proxyAsksForCredentials(const std::string& url);

// The proxy (as proxyNameFor names it) whose 407 proxyAsksForCredentials saw
// last; empty before any.
std::string refusingProxy();

}  // namespace platform
