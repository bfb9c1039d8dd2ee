// Stand-in for the system's "is there an Internet connection" query: a
// network interface other than loopback is up and has an address, or the
// download itself goes to the loopback host (tests, local mirrors).
#pragma once

#include <string_view>

namespace platform {

bool internetConnected(std::string_view downloadUrl);

// True when the address's host is 127.0.0.1 (or 127.x), ::1 or localhost.
bool isLoopbackUrl(std::string_view url);

}  // namespace platform
