// The plain GET every web-service request of the client goes through.
//
// Sends the fixed browser-like header lines, waits at most 6 s to connect,
// then at most 6 s for the answer's header and at most 6 s for each piece
// of the body (each wait has its own limit), and at most 12 s for the whole
// answer, however it trickles in; follows redirects within HTTP(S) (never
// from https to http), takes proxies from the usual environment variables
// and the trust store of the setting tls_ca_file. Only a 200 answer counts:
// its body is appended to the caller's text, which is never cleared, so a
// caller that retries into the same text sees every attempt's body one after
// the other. The request asks for no encoding: an answer that comes with a
// content coding, or a transfer coding other than chunked, all the same is a
// failed request (-1, one line in the error log).
//
// At most kMaxKeptBytes of one answer are kept: a longer answer is cut
// there, the transfer is abandoned, one line goes to the error log and the
// request counts as a failed read (-1, the kept part stays in the text).
//
// Any thread; each call uses its own transfer.
#pragma once

#include <cstddef>
#include <string>

namespace weblog {

inline constexpr std::size_t kMaxKeptBytes = 1 << 20;

// 0 when a 200 answer was read to its end, -1 otherwise.
int HttpGet(const std::string& address, std::string& appendTo);

// What a libcurl write callback does with a piece of an answer kept to at
// most `cap` bytes: appends it to `body`, or as much of it as fits and then
// sets `cut`. The result is the callback's own (0 abandons the transfer).
std::size_t keepWithin(std::string& body, const char* data, std::size_t bytes, std::size_t cap, bool& cut);

}  // namespace weblog
