// Downloads over TLS from nginx with the tests' own certificates: the trust
// store setting is honoured, an untrusted server is refused, and a redirect
// never leaves https for plain http.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "FaultServer.h"
#include "NginxServer.h"
#include "RecordingSink.h"
#include "TestContent.h"
#include "TestPki.h"
#include "TestSupport.h"
#include "engine/CDownLoadImpl.h"

namespace {

// The order of members matters: www, setup and pki are all built from dir's path, so dir must come
// first.
class Tls : public ::testing::Test {
 protected:
  qmtest::TempDir dir;
  std::string www = dir.path() + "www/";
  std::string setup = dir.file("setup.exe");
  qmtest::TestPki pki{dir.path()};
  qmtest::RecordingSink sink;
  std::string content = qmtest::patternContent(2 * 1048576 + 5, 4);
  void SetUp() override {
    ASSERT_EQ(::mkdir(www.c_str(), 0755), 0);
    qmtest::writeFile(www + "app.exe", content);
  }
};

TEST_F(Tls, ATrustedServerIsDownloadedAndAnUntrustedOneIsRefused) {
  qmtest::ScopedSetting trust("tls_ca_file", pki.caCert);
  qmtest::ScopedSetting patience("test_no_progress_ms", "3000");
  {
    // The inner block ends this server and its downloader before the second half begins.
    qmtest::NginxServer good(www, "", {pki.serverCert, pki.serverKey});
    CDownLoadImpl impl;
    ASSERT_EQ(impl.SuperDownloadFile(good.url("/app.exe"), setup, sink), DownloadResult::kComplete);
    EXPECT_EQ(qmtest::readFile(setup), content);
  }
  ::unlink(setup.c_str());
  ::unlink((setup + ".xml").c_str());
  // Serves the same folder as the first server, so the certificate is the only difference. The
  // finished setup file and its .xml are removed beforehand; otherwise the content check below
  // could meet the first download's result.
  qmtest::NginxServer rogue(www, "", {pki.rogueServerCert, pki.rogueServerKey});
  CDownLoadImpl impl;
  EXPECT_NE(impl.SuperDownloadFile(rogue.url("/app.exe"), setup, sink), DownloadResult::kComplete);
  EXPECT_NE(qmtest::readFile(setup), content);
}

TEST_F(Tls, ARedirectFromHttpsToPlainHttpIsNeverFollowed) {
  qmtest::ScopedSetting trust("tls_ca_file", pki.caCert);
  qmtest::FaultServer plain;
  // The plain server would deliver the right content, so a followed redirect would end as
  // kComplete and fail the test.
  plain.on("/app.exe", [&](const qmtest::FaultRequest& req, qmtest::FaultConnection& conn) {
    qmtest::FaultServer::serve(content, req, conn);
  });
  // The plain server must already exist here, because its address is written into the nginx
  // configuration.
  qmtest::NginxServer secure(www, "location = /moved.exe { return 302 " + plain.url("/app.exe") + "; }",
                             {pki.serverCert, pki.serverKey});
  CDownLoadImpl impl;
  EXPECT_NE(impl.SuperDownloadFile(secure.url("/moved.exe"), setup, sink), DownloadResult::kComplete);
  // A failed download alone could have other causes; the empty request list shows that the plain
  // address was never contacted.
  EXPECT_TRUE(plain.requests().empty()) << plain.requests().size() << " requests reached the plain server";
}

// The counterpart of the test above: it shows that the scheme of the target decides, not the
// redirect as such. Both servers use the same trusted certificate.
TEST_F(Tls, ARedirectFromHttpsToHttpsIsFollowed) {
  qmtest::ScopedSetting trust("tls_ca_file", pki.caCert);
  qmtest::NginxServer target(www, "", {pki.serverCert, pki.serverKey});
  qmtest::NginxServer secure(www, "location = /moved.exe { return 302 " + target.url("/app.exe") + "; }",
                             {pki.serverCert, pki.serverKey});
  CDownLoadImpl impl;
  ASSERT_EQ(impl.SuperDownloadFile(secure.url("/moved.exe"), setup, sink), DownloadResult::kComplete);
  EXPECT_EQ(qmtest::readFile(setup), content);
}

}  // namespace
