/*
 * Runs a real nginx as a child process for as long as an object lives. The constructor picks a
 * port, writes a configuration naming it, spawns nginx and waits until the port accepts a
 * connection, starting over with a new port when it does not. Only a child whose port answered is
 * recorded in pid_, which the destructor uses to stop and reap it; url() builds addresses from the
 * port and the TLS choice.
 */
#include "NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace qmtest {

// Binding to port 0 lets the kernel choose a free port, and getsockname reads the choice back.
int freeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  const bool named = ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  ::close(s);
  return named ? ntohs(addr.sin_port) : 0;  // no port: nothing will answer on 0, and the caller tries again
}

bool waitForPort(int port, int timeoutMs) {
  // Only the sleeps are counted: 5000 gives at most 250 tries, and 0 gives none and returns false.
  // Each try takes a new socket, since one whose connect failed cannot portably be used again.
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(s);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

NginxServer::NginxServer(const std::string& root, const std::string& extraServerConfig, const NginxTls& tls)
    : tls_(!tls.certFile.empty()) {
  // Left without a closing semicolon: the listen line adds it, ending either listen itself or
  // ssl_certificate_key.
  const std::string listenSuffix =
      tls_ ? " ssl;\n    ssl_certificate " + tls.certFile + ";\n    ssl_certificate_key " + tls.keyFile : "";
  for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
    port_ = freeLoopbackPort();
    const std::string p = prefix_.path();
    // One process, in the foreground, as the test's own user: it can read
    // the test's private folders and dies with a plain SIGTERM.
    std::ostringstream conf;
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << p << "nginx.pid;\n"
         << "error_log " << p << "error.log;\nevents { worker_connections 512; }\nhttp {\n"
         << "  access_log off;\n  sendfile on;\n  keepalive_requests 100000;\n"
         << "  client_body_temp_path " << p << "body;\n  proxy_temp_path " << p << "proxy;\n"
         << "  fastcgi_temp_path " << p << "fastcgi;\n  uwsgi_temp_path " << p << "uwsgi;\n"
         << "  scgi_temp_path " << p << "scgi;\n  default_type application/octet-stream;\n"
         << "  server {\n    listen 127.0.0.1:" << port_ << listenSuffix << ";\n    root " << root << ";\n"
         << extraServerConfig << "\n  }\n}\n";
    writeFile(p + "nginx.conf", conf.str());
    const std::string confPath = p + "nginx.conf";
    const std::string errorLog = p + "error.log";
    std::vector<std::string> args = {"/usr/sbin/nginx", "-p", p, "-c", confPath, "-e", errorLog};
    // argv points into the strings of args, so args must not change before the spawn.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("cannot start nginx");
    }
    if (waitForPort(port_, 5000)) {
      // Set only now, so a constructor that throws leaves no child behind: the failed ones were
      // killed and reaped.
      pid_ = pid;
    } else {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  if (pid_ < 0) throw std::runtime_error("nginx did not come up");
}

NginxServer::~NginxServer() {
  // waitpid returns once nginx has exited, and only after that is prefix_, the folder it writes
  // to, destroyed.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string NginxServer::url(const std::string& path) const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + path;
}

}  // namespace qmtest
