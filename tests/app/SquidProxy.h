// Test helper: Debian's squid as an HTTP proxy on a free 127.0.0.1 port,
// with no authentication or with Basic, Digest or NTLM, its password files
// made here. Stopped when the object goes away. Every request it handled is
// in its access log.
#pragma once

#include <sys/types.h>

#include <string>

#include "TestSupport.h"

namespace qmtest {

class SquidProxy {
 public:
  enum class Auth { None, Basic, Digest, Ntlm };
  // The one user the proxy knows (any for Ntlm: its helper takes everyone).
  static constexpr const char* kUser = "alice";
  static constexpr const char* kPassword = "s3cret-pw";

  explicit SquidProxy(Auth auth);
  ~SquidProxy();
  SquidProxy(const SquidProxy&) = delete;
  SquidProxy& operator=(const SquidProxy&) = delete;

  int port() const { return port_; }
  // http://[user:password@]127.0.0.1:port
  std::string url(bool withCredentials) const;
  std::string accessLog() const;

 private:
  std::string folder_;  // readable by the user squid drops to
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace qmtest
