// The options every HTTP transfer of the programs shares, set in one place:
// the download engine's transfers, the service client's queries and the
// analytics hit all start from them and add only what is their own.
//
// Threads: any; the function touches only the handle it is given.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace platform {

// What is set: no signals (transfers run on many threads), only http and
// https for every connection, redirects included (addresses come from
// servers and must never reach a local file), at most five redirects,
// certificate and host checks on, and `caFile` as the trust store when it is
// not empty (CURLE_SSL_CACERT_BADFILE, and no trust store set, when the file
// is another user's or others may change it: TrustedPath.h). Returns the
// first option libcurl refused, or CURLE_OK.
CURLcode applyCurlDefaults(CURL* curl, const std::string& caFile = {});

// Sets the address of the next request; every transfer sets its address
// through this. Redirects from an https address
// stay on https: a server (or whoever sits between) could otherwise move a
// request that was meant to be private and checked onto plain http.
CURLcode setCurlUrl(CURL* curl, const std::string& url);

// The same rule for a redirect followed by hand: false when `from` is an
// https address and `to` is not.
bool redirectAllowed(std::string_view from, std::string_view to);

}  // namespace platform
