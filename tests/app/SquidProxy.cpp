/*
 * Runs a private squid process for one test. The constructor makes a folder under /tmp, has
 * authConfig write any password file and return the matching rules, opens the folder to squid's
 * user, then writes squid.conf and spawns squid until a start answers on its port. The folder must
 * change hands before squid starts, because squid creates its logs there. The destructor ends the
 * process first and deletes the folder after.
 */
#include "SquidProxy.h"

#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "NginxServer.h"
#include "platform/Process.h"

extern char** environ;

namespace qmtest {
namespace {

// Started as root, squid runs as its own user: its folder and files must be
// open to that user (they hold only the test's own password).
void handOver(const std::string& path) {
  // Only root may give a file away; started by any other user, squid keeps that user's identity
  // and can already use the folder.
  if (::geteuid() != 0) return;
  std::vector<char> buffer(std::size_t{64} * 1024);
  passwd entry{};
  passwd* user = nullptr;
  if (::getpwnam_r("proxy", &entry, buffer.data(), buffer.size(), &user) == 0 && user != nullptr) {
    if (::chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) throw std::runtime_error("chown " + path);
  }
}

// Returns the squid.conf lines for the scheme and, for Basic and Digest, first writes the file the
// helper reads. The folder must end in a slash, as file names are appended directly.
std::string authConfig(SquidProxy::Auth auth, const std::string& folder) {
  switch (auth) {
    case SquidProxy::Auth::None:
      return "http_access allow all\n";
    case SquidProxy::Auth::Basic: {
      // The Apache MD5 form basic_ncsa_auth reads, as htpasswd writes it.
      const auto hash = platform::runCaptured("/usr/bin/openssl", {"openssl", "passwd", "-apr1", SquidProxy::kPassword},
                                              std::chrono::seconds(20));
      if (hash.exitCode != 0) throw std::runtime_error("openssl passwd");
      writeFile(folder + "passwd", std::string(SquidProxy::kUser) + ":" + hash.output);
      return "auth_param basic program /usr/lib/squid/basic_ncsa_auth " + folder +
             "passwd\nauth_param basic realm qmtest\n";
    }
    case SquidProxy::Auth::Digest:
      writeFile(folder + "digest", std::string(SquidProxy::kUser) + ":" + SquidProxy::kPassword + "\n");
      return "auth_param digest program /usr/lib/squid/digest_file_auth " + folder +
             "digest\nauth_param digest realm qmtest\n";
    case SquidProxy::Auth::Ntlm:
      return "auth_param ntlm program /usr/lib/squid/ntlm_fake_auth\nauth_param ntlm children 2\n";
  }
  return {};
}

}  // namespace

SquidProxy::SquidProxy(Auth auth) {
  // mkdtemp fills in the X's in place, so this must be a writable array.
  char pattern[] = "/tmp/qmsquid-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  folder_ = std::string(pattern) + "/";
  ::chmod(pattern, 0755);
  std::string rules = authConfig(auth, folder_);
  if (auth != Auth::None) rules += "acl known proxy_auth REQUIRED\nhttp_access allow known\nhttp_access deny all\n";
  for (const char* file : {"passwd", "digest"}) {
    if (std::filesystem::exists(folder_ + file)) ::chmod((folder_ + file).c_str(), 0644);
  }
  handOver(folder_);
  // A port found free can be taken before squid binds it, so each attempt picks a new one and
  // rewrites the config. pid_ stays -1 until a start succeeds, which keeps the loop going.
  for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
    port_ = freeLoopbackPort();
    // Nothing but the loopback: no cache on disk, no DNS server but
    // 127.0.0.1, no neighbours, no pinger; a stop ends it at once.
    writeFile(folder_ + "squid.conf", "http_port 127.0.0.1:" + std::to_string(port_) +
                                          "\nvisible_hostname qmtest\npid_filename " + folder_ +
                                          "squid.pid\ncache_log " + folder_ + "cache.log\naccess_log stdio:" + folder_ +
                                          "access.log\ncache deny all\ncache_mem 1 MB\ncoredump_dir " + folder_ +
                                          "\ndns_nameservers 127.0.0.1\npinger_enable off\nicp_port 0\nhtcp_port 0\n"
                                          "shutdown_lifetime 0 seconds\nnetdb_filename none\n" +
                                          rules);
    const std::string conf = folder_ + "squid.conf";
    // -N keeps squid in the foreground, so the spawned pid is squid itself and the signals and
    // waitpid reach it.
    std::vector<std::string> args = {"/usr/sbin/squid", "-N", "-f", conf};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("cannot start squid");
    }
    if (waitForPort(port_, 10000)) {
      pid_ = pid;
    } else {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  if (pid_ < 0) throw std::runtime_error("squid did not come up: " + readFile(folder_ + "cache.log"));
}

SquidProxy::~SquidProxy() {
  // kill with -1 would signal every process the user may reach, hence the guard.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // Bounded: a squid that does not end is killed.
    for (int i = 0; i < 100; ++i) {
      // Zero means still running; 100 rounds of 50 ms give it about 5 seconds. Once reaped, pid_
      // is cleared so that the number, which may be reused, is not signalled below.
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The error_code overload reports a failure instead of throwing, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string SquidProxy::url(bool withCredentials) const {
  const std::string credentials = withCredentials ? std::string(kUser) + ":" + kPassword + "@" : "";
  return "http://" + credentials + "127.0.0.1:" + std::to_string(port_);
}

std::string SquidProxy::accessLog() const {
  return readFile(folder_ + "access.log");
}

}  // namespace qmtest
