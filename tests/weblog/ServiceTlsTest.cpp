// The configuration query over https, from nginx with the tests' own
// certificates: a redirect to another https address is followed, one to
// plain http never is (the answer decides what is downloaded and run).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "FakeServices.h"
#include "NginxServer.h"
#include "TestPki.h"
#include "TestSupport.h"
#include "WebLog.h"

namespace {

constexpr const char* kQuery = "/svc/QueryDownloader";

class ServiceTls : public ::testing::Test {
 protected:
  qmtest::TempDir dir;
  std::string www = dir.path() + "www/";
  qmtest::TestPki pki{dir.path()};
  qmtest::IsolatedUserFolders folders;
  qmtest::ScopedSetting trust{"tls_ca_file", pki.caCert};
  void SetUp() override {
    ASSERT_EQ(::mkdir(www.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((www + "svc").c_str(), 0755), 0);
    qmtest::writeFile(www + "svc/QueryDownloader", "<Downloader><Md5>secure</Md5></Downloader>");
  }
  // The query of a fresh client whose service base is `base`; the answer or
  // nullopt when it failed.
  std::optional<std::string> query(const std::string& base) {
    qmtest::ScopedSetting fallback("service_fallback_url", base);
    weblog::WebLog client;
    const char* answer = nullptr;
    if (client.QueryDownloader(&answer, 170, 1033, 123) != 0) return std::nullopt;
    return std::string(answer);
  }
};

TEST_F(ServiceTls, RedirectFromHttpsToPlainHttpIsRefused) {
  qmtest::FakeServices plain;
  plain.setBody(kQuery, "<Downloader><Md5>forged</Md5></Downloader>");
  qmtest::NginxServer secure(www, "location /moved/ { return 302 " + plain.base() + "/svc/QueryDownloader; }",
                             {pki.serverCert, pki.serverKey});
  EXPECT_EQ(query(secure.url("/moved")), std::nullopt);
  EXPECT_EQ(plain.countTo(kQuery), 0u) << "a request reached the plain server";
}

TEST_F(ServiceTls, RedirectToAnotherHttpsAddressIsFollowed) {
  qmtest::NginxServer target(www, "", {pki.serverCert, pki.serverKey});
  qmtest::NginxServer secure(www, "location /moved/ { return 302 " + target.url(kQuery) + "; }",
                             {pki.serverCert, pki.serverKey});
  EXPECT_EQ(query(secure.url("/moved")), "<Downloader><Md5>secure</Md5></Downloader>");
  // And a server the trust store does not know is refused outright.
  qmtest::NginxServer rogue(www, "", {pki.rogueServerCert, pki.rogueServerKey});
  EXPECT_EQ(query(rogue.url("/svc")), std::nullopt);
}

// A CA bundle that other users may change could let any of them vouch for a
// server: it is not used, and https fails instead of trusting it.
TEST_F(ServiceTls, ACaBundleOthersMayChangeIsNotUsed) {
  qmtest::NginxServer secure(www, "", {pki.serverCert, pki.serverKey});
  ASSERT_EQ(query(secure.url("/svc")), "<Downloader><Md5>secure</Md5></Downloader>");
  ASSERT_EQ(::chmod(pki.caCert.c_str(), 0666), 0);
  EXPECT_EQ(query(secure.url("/svc")), std::nullopt);
}

}  // namespace
