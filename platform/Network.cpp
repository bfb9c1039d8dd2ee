/*
 * Decides from the local interface list whether a download can be tried; no packet is sent.
 * internetConnected() asks isLoopbackUrl() first, since a loopback host needs no outside
 * interface.
 */
#include "platform/Network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <string>

namespace platform {

// Narrows the text step by step: u@localhost:8080/x becomes u@localhost:8080, then localhost:8080,
// then localhost. The path has to go before the @ is looked for, as a path may hold an @ of its
// own.
bool isLoopbackUrl(std::string_view url) {
  const std::size_t scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  const std::size_t slash = rest.find_first_of("/?#");
  if (slash != std::string_view::npos) rest = rest.substr(0, slash);
  const std::size_t at = rest.rfind('@');
  if (at != std::string_view::npos) rest = rest.substr(at + 1);
  std::string_view host = rest;
  if (!host.empty() && host.front() == '[') {
    // Brackets are handled apart because an IPv6 address contains colons itself: [::1]:80 gives
    // ::1.
    host = host.substr(1, host.find(']') == std::string_view::npos ? host.size() - 1 : host.find(']') - 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (host == "localhost" || host == "::1") return true;
  in_addr v4{};
  const std::string text(host);
  return inet_pton(AF_INET, text.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

bool internetConnected(std::string_view downloadUrl) {
  if (isLoopbackUrl(downloadUrl)) return true;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* it = list; it && !found; it = it->ifa_next) {
    if (!it->ifa_addr || (it->ifa_addr->sa_family != AF_INET && it->ifa_addr->sa_family != AF_INET6)) continue;
    const bool up = (it->ifa_flags & IFF_UP) && (it->ifa_flags & IFF_RUNNING);
    if (up && !(it->ifa_flags & IFF_LOOPBACK)) found = true;
  }
  freeifaddrs(list);
  return found;
}

}  // namespace platform
