// The options every HTTP transfer of the programs shares, set in one place:
// the download engine's transfers, the service client's queries and the
// analytics hit all start from them and add only what is their own.
//
// Threads: any; the function touches only the handle it is given.
#pragma once

#include <curl/curl.h>

#include <string>

namespace platform {

// What is set: no signals (transfers run on many threads), only http and
// https for the request and its redirects (addresses come from servers and
// must never reach a local file), at most five redirects, certificate and
// host checks on, and `caFile` as the trust store when it is not empty.
// Returns the first option libcurl refused, or CURLE_OK.
CURLcode applyCurlDefaults(CURL* curl, const std::string& caFile = {});

}  // namespace platform
