// The trust store of every transfer, as users set it: the product's own
// setting first, then CURL_CA_BUNDLE, then SSL_CERT_FILE and SSL_CERT_DIR,
// for the download engine's transfers and the service client's alike,
// against nginx speaking TLS with the tests' server certificate.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HttpGet.h"
#include "NginxServer.h"
#include "TestPki.h"
#include "TestSupport.h"
#include "engine/CLibcurlTool.h"
#include "platform/Process.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kVariables[] = {"CURL_CA_BUNDLE", "SSL_CERT_FILE", "SSL_CERT_DIR"};

class CurlTrust : public ::testing::Test {
 protected:
  qmtest::TempDir dir;
  qmtest::TestPki pki{dir.path()};
  std::string www = dir.path() + "www/";
  std::string hashedCa = dir.path() + "hashed/";  // a folder as SSL_CERT_DIR names one
  std::string rogueHashedCa = dir.path() + "rogue-hashed/";
  std::unique_ptr<qmtest::NginxServer> server;
  std::vector<std::unique_ptr<qmtest::ScopedEnv>> cleared;

  void SetUp() override {
    ASSERT_EQ(::mkdir(www.c_str(), 0755), 0);
    qmtest::writeFile(www + "answer.txt", "trusted");
    for (const auto& [folder, ca] : {std::pair{hashedCa, pki.caCert}, std::pair{rogueHashedCa, pki.rogueCaCert}}) {
      fs::create_directories(folder);
      fs::copy_file(ca, folder + "ca.pem");
      const auto rehash =
          platform::runCaptured("/usr/bin/openssl", {"openssl", "rehash", folder}, std::chrono::seconds(20));
      ASSERT_EQ(rehash.exitCode, 0) << rehash.output;
    }
    server = std::make_unique<qmtest::NginxServer>(www, "", qmtest::NginxTls{pki.serverCert, pki.serverKey});
    // What the machine's environment says must not decide these cases.
    for (const char* name : kVariables) cleared.push_back(std::make_unique<qmtest::ScopedEnv>(name, std::nullopt));
    cleared.push_back(std::make_unique<qmtest::ScopedEnv>("https_proxy", std::nullopt));
    cleared.push_back(std::make_unique<qmtest::ScopedEnv>("HTTPS_PROXY", std::nullopt));
    cleared.push_back(std::make_unique<qmtest::ScopedEnv>("all_proxy", std::nullopt));
  }

  // The engine's plain GET and the service client's GET of the same file.
  bool engineTrusts() {
    CLibcurlTool tool;
    std::string text;
    return tool.httpGetContent(server->url("/answer.txt"), 0, 100, text) == CURLE_OK && text == "trusted";
  }
  bool serviceClientTrusts() {
    std::string text;
    return weblog::HttpGet(server->url("/answer.txt"), text) == 0 && text == "trusted";
  }
};

TEST_F(CurlTrust, EachVariableNamesTheCaForTheEngineAndTheServiceClient) {
  EXPECT_FALSE(engineTrusts()) << "the tests' CA is trusted without being named";
  EXPECT_FALSE(serviceClientTrusts());
  const struct {
    const char* variable;
    std::string trusted;
    std::string rogue;
  } cases[] = {{"CURL_CA_BUNDLE", pki.caCert, pki.rogueCaCert},
               {"SSL_CERT_FILE", pki.caCert, pki.rogueCaCert},
               {"SSL_CERT_DIR", hashedCa, rogueHashedCa}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    {
      qmtest::ScopedEnv ca(c.variable, c.trusted);
      EXPECT_TRUE(engineTrusts());
      EXPECT_TRUE(serviceClientTrusts());
    }
    {
      qmtest::ScopedEnv ca(c.variable, c.rogue);
      EXPECT_FALSE(engineTrusts());
      EXPECT_FALSE(serviceClientTrusts());
    }
    // Empty is unset, as curl has it.
    qmtest::ScopedEnv empty(c.variable, "");
    EXPECT_FALSE(engineTrusts());
  }
}

// The product's own setting comes first, then CURL_CA_BUNDLE alone; the two
// OpenSSL names only when neither is given.
TEST_F(CurlTrust, TheSettingWinsThenCurlsOwnVariable) {
  {
    qmtest::ScopedSetting setting("tls_ca_file", pki.caCert);
    qmtest::ScopedEnv bundle("CURL_CA_BUNDLE", pki.rogueCaCert);
    EXPECT_TRUE(engineTrusts());
  }
  {
    qmtest::ScopedSetting setting("tls_ca_file", pki.rogueCaCert);
    qmtest::ScopedEnv bundle("CURL_CA_BUNDLE", pki.caCert);
    EXPECT_FALSE(engineTrusts());
    // The setting speaks for the service client too.
    EXPECT_FALSE(serviceClientTrusts());
  }
  qmtest::ScopedEnv bundle("CURL_CA_BUNDLE", pki.rogueCaCert);
  qmtest::ScopedEnv file("SSL_CERT_FILE", pki.caCert);
  qmtest::ScopedEnv folder("SSL_CERT_DIR", hashedCa);
  EXPECT_FALSE(engineTrusts());
  EXPECT_FALSE(serviceClientTrusts());
}

}  // namespace
