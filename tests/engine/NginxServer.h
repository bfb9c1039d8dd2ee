// Test helper: nginx serving one folder on a free 127.0.0.1 port, with its
// own prefix folder and configuration, stopped when the object goes away.
#pragma once

#include <sys/types.h>

#include <string>

#include "TestSupport.h"

namespace qmtest {

// A certificate and key (PEM files) make the server speak TLS only.
struct NginxTls {
  std::string certFile;
  std::string keyFile;
};

class NginxServer {
 public:
  // extraServerConfig is pasted into the server block (redirects etc.).
  explicit NginxServer(const std::string& root, const std::string& extraServerConfig = "", const NginxTls& tls = {});
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  int port() const { return port_; }
  // http:// or, with a certificate, https://127.0.0.1:port + path.
  std::string url(const std::string& path) const;

 private:
  bool tls_ = false;
  TempDir prefix_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// A port on 127.0.0.1 that was free a moment ago.
int freeLoopbackPort();
// True once something accepts connections on the port (bounded wait).
bool waitForPort(int port, int timeoutMs);

}  // namespace qmtest
