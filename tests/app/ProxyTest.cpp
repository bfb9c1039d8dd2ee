// qm-downloader-cli behind Debian's squid, as users set a proxy: its
// address in http_proxy/https_proxy with the credentials in it. Basic,
// Digest and NTLM proxies let the download through with credentials; a
// proxy that answers 407 gets its own message naming it, never the
// password. The maker's service is reached directly (no_proxy), the
// product only through the proxy (as "localhost").
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeServices.h"
#include "FaultServer.h"
#include "NginxServer.h"
#include "SquidProxy.h"
#include "TestPki.h"
#include "TestSupport.h"
#include "platform/CurlDefaults.h"
#include "platform/EmbeddedSignature.h"
#include "platform/Process.h"

namespace {

namespace fs = std::filesystem;
using Auth = qmtest::SquidProxy::Auth;

std::string viaLocalhost(std::string url) {
  return url.replace(url.find("127.0.0.1"), 9, "localhost");
}

struct ProxyWorld {
  qmtest::IsolatedUserFolders folders;
  qmtest::TestPki pki{folders.root().path()};
  std::string www = folders.root().path() + "www/";
  std::string bytes;
  qmtest::FaultServer files;
  std::unique_ptr<qmtest::NginxServer> secureFiles;
  qmtest::FakeServices fake;
  std::vector<std::unique_ptr<qmtest::ScopedEnv>> env;

  ProxyWorld() {
    fs::create_directories(www);
    const std::string setup = www + "brevio_video_editor_setup.exe";
    fs::copy_file(std::string(QM_TESTPRODUCT_DIR) + "brevio_setup", setup);
    EXPECT_EQ(platform::EmbeddedSignature::sign(setup, setup, pki.signerKey, pki.signerCert), "");
    fs::permissions(setup,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    bytes = qmtest::readFile(setup);
    files.on("/p/brevio_video_editor_setup.exe",
             [this](const qmtest::FaultRequest& req, qmtest::FaultConnection& conn) {
               qmtest::FaultServer::serve(bytes, req, conn);
             });
    secureFiles = std::make_unique<qmtest::NginxServer>(www, "", qmtest::NginxTls{pki.serverCert, pki.serverKey});
    // Both of the product's addresses are behind the proxy; the first answers nothing.
    const std::string dead = "http://localhost:" + std::to_string(qmtest::closedPort());
    fake.setBody("/downloads/service/softwarelog.txt", fake.base() + "/svc\n");
    fake.setBody("/svc/QueryDownloader",
                 "<Downloader><Site_id>106</Site_id><Downloader_type>3</Downloader_type>"
                 "<Software_name>Brevio Video Editor</Software_name><Software_version>1.0.0.0</Software_version>"
                 "<Process_name>BrevioVideoEditor.exe</Process_name><Md5>" +
                     qmtest::md5Hex(bytes) + "</Md5><Download_url>" + dead +
                     "/brevio_video_editor_setup.exe</Download_url><Cnet_download_url>" + fake.base() +
                     "/page</Cnet_download_url></Downloader>");
    const std::pair<const char*, std::optional<std::string>> settings[] = {
        {"QM_REGISTRY_DIR", folders.registryFolder()},
        {"QM_SERVICE_LIST_URL", fake.base() + "/downloads/service/softwarelog.txt"},
        {"QM_SERVICE_FALLBACK_URL", fake.base() + "/svc"},
        {"QM_LOCATION_URL", fake.base() + "/csv"},
        {"QM_COLLECT_URL", fake.base() + "/collect"},
        {"QM_ALERT_URL", fake.base() + "/alert"},
        {"QM_SIGNATURE_TRUST_STORE", pki.caCert},
        {"QM_TLS_CA_FILE", pki.caCert},
        {"QM_TEST_SPEED_TEST_STEP_MS", "20"},
        {"QM_TEST_SETUP_PASS_MS", "5"},
        {"QM_TEST_NO_PROGRESS_MS", "2000"},
        {"DO_NOT_TRACK", "1"},
        {"no_proxy", "127.0.0.1"},
        {"NO_PROXY", std::nullopt},
        {"all_proxy", std::nullopt},
        {"ALL_PROXY", std::nullopt},
        {"HTTPS_PROXY", std::nullopt}};
    for (const auto& [name, value] : settings) env.push_back(std::make_unique<qmtest::ScopedEnv>(name, value));
  }

  // The product's address the page publishes: through the proxy, over https or not.
  void publish(bool https) {
    const std::string url = https ? viaLocalhost(secureFiles->url("/brevio_video_editor_setup.exe"))
                                  : viaLocalhost(files.url("/p/brevio_video_editor_setup.exe"));
    fake.setBody("/page", "<html><a data-dl-url='" + url + "'>get</a></html>");
  }

  struct Run {
    int exitCode = -1;
    std::string output;
    std::string errors;
  };
  Run runCli(const std::string& installFolder) {
    const std::string errorFile = folders.root().path() + "stderr.txt";
    const auto captured =
        platform::runCaptured("/bin/sh",
                              {"sh", "-c", "f=$1; shift; exec \"$@\" 2>\"$f\"", "sh", errorFile, QM_CLI_PROGRAM,
                               "--yes", "--language", "en", "--install-folder", installFolder},
                              std::chrono::seconds(90));
    return {captured.timedOut ? -2 : captured.exitCode, captured.output, qmtest::readFile(errorFile)};
  }
};

TEST(Proxy, CredentialsInTheProxyAddressPassBasicDigestAndNtlm) {
  const struct {
    const char* name;
    Auth auth;
    bool https;
  } cases[] = {{"basic, http", Auth::Basic, false},
               {"basic, https through a tunnel", Auth::Basic, true},
               {"digest, http", Auth::Digest, false},
               {"digest, https through a tunnel", Auth::Digest, true},
               {"ntlm, http", Auth::Ntlm, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProxyWorld world;
    qmtest::SquidProxy squid(c.auth);
    world.publish(c.https);
    qmtest::ScopedEnv http("http_proxy", squid.url(true));
    qmtest::ScopedEnv https("https_proxy", squid.url(true));
    const std::string opt = world.folders.root().path() + "opt";
    const auto run = world.runCli(opt);
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
    EXPECT_TRUE(fs::exists(opt + "/Brevio Video Editor/BrevioVideoEditor.exe")) << run.errors;
    // The product came through the proxy, as the proxy's user.
    const std::string log = squid.accessLog();
    const std::string request = c.https ? "CONNECT localhost:" : "GET http://localhost:";
    EXPECT_NE(log.find(request), std::string::npos) << log;
    EXPECT_NE(log.find("alice"), std::string::npos) << log;
    EXPECT_NE(log.find(c.https ? "TCP_TUNNEL/200" : "TCP_MISS/20"), std::string::npos) << log;
  }
}

// No credentials, or a wrong password: the download fails (exit 1) with
// the proxy's own message, naming the proxy without its credentials.
TEST(Proxy, A407GetsItsOwnMessageNamingTheProxy) {
  const struct {
    const char* name;
    Auth auth;
    bool https;
    bool wrongPassword;
  } cases[] = {{"basic, http, none", Auth::Basic, false, false},
               {"basic, https, none", Auth::Basic, true, false},
               {"digest, https, wrong password", Auth::Digest, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProxyWorld world;
    qmtest::SquidProxy squid(c.auth);
    world.publish(c.https);
    std::string address = squid.url(false);
    if (c.wrongPassword) address = "http://alice:not-it@127.0.0.1:" + std::to_string(squid.port());
    qmtest::ScopedEnv http("http_proxy", address);
    qmtest::ScopedEnv https("https_proxy", address);
    const auto run = world.runCli(world.folders.root().path() + "opt");
    EXPECT_EQ(run.exitCode, 1) << run.output << run.errors;
    const std::string message = "The proxy server 127.0.0.1:" + std::to_string(squid.port()) +
                                " asks for a user name and password. Write them into the proxy address as "
                                "http://user:password@host:port and try again.";
    EXPECT_EQ(run.errors.rfind(message + "\n", 0), 0u) << run.errors;
    EXPECT_EQ(run.errors.find("Failed to connect to the server"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("not-it"), std::string::npos) << run.errors;
    EXPECT_NE(squid.accessLog().find("TCP_DENIED/407"), std::string::npos);
  }
}

// The probe behind the message, and the proxy's name as messages show it.
TEST(Proxy, TheProbeSeesA407AndNamesTheProxyWithoutCredentials) {
  ProxyWorld world;
  qmtest::SquidProxy squid(Auth::Digest);
  const std::string product = viaLocalhost(world.files.url("/p/brevio_video_editor_setup.exe"));
  const std::string name = "127.0.0.1:" + std::to_string(squid.port());
  {
    qmtest::ScopedEnv http("http_proxy", squid.url(false));
    EXPECT_EQ(platform::proxyNameFor(product), name);
    EXPECT_TRUE(platform::proxyAsksForCredentials(product));
    EXPECT_EQ(platform::refusingProxy(), name);
  }
  {
    qmtest::ScopedEnv http("http_proxy", squid.url(true));
    EXPECT_EQ(platform::proxyNameFor(product), name);
    EXPECT_FALSE(platform::proxyAsksForCredentials(product));
  }
  qmtest::ScopedEnv http("http_proxy", std::nullopt);
  EXPECT_EQ(platform::proxyNameFor(product), "");
  EXPECT_FALSE(platform::proxyAsksForCredentials(product));
}

// Without a proxy the same failure keeps its designed message.
TEST(Proxy, WithoutAProxyAFailedDownloadKeepsItsMessage) {
  ProxyWorld world;
  world.fake.setBody("/page", "<html>no link</html>");
  qmtest::ScopedEnv http("http_proxy", std::nullopt);
  qmtest::ScopedEnv https("https_proxy", std::nullopt);
  const auto run = world.runCli(world.folders.root().path() + "opt");
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  EXPECT_EQ(run.errors.find("proxy"), std::string::npos) << run.errors;
}

}  // namespace
