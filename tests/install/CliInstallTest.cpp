// qm-downloader-cli end to end: the fake maker service gives the product
// configuration, the download page publishes a direct link to the signed
// test product on a local file server, the collector receives the funnel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "FakeServices.h"
#include "FaultServer.h"
#include "TestPki.h"
#include "TestSupport.h"
#include "engine/CDownLoadImpl.h"
#include "platform/EmbeddedSignature.h"
#include "platform/Process.h"

namespace {

namespace fs = std::filesystem;

std::string fieldValue(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& key) {
  for (const auto& [k, v] : fields) {
    if (k == key) return v;
  }
  return {};
}

TEST(CliInstall, PageLinkWinsTheSpeedTestAndTheProductInstalls) {
  qmtest::IsolatedUserFolders folders;
  qmtest::TestPki pki(folders.root().path());
  const std::string signedSetup = folders.root().path() + "setup.exe";
  fs::copy_file(std::string(QM_TESTPRODUCT_DIR) + "brevio_setup", signedSetup);
  ASSERT_EQ(platform::EmbeddedSignature::sign(signedSetup, signedSetup, pki.signerKey, pki.signerCert), "");
  const std::string bytes = qmtest::readFile(signedSetup);
  CDownLoadImpl().checkMD5(signedSetup, "", "", "v");
  const std::string md5 = qmtest::readFile(signedSetup + ".db").substr(4);

  qmtest::FaultServer files;
  files.on("/p/brevio_video_editor_setup.exe",
           [&bytes](const qmtest::FaultRequest& req, qmtest::FaultConnection& conn) {
             qmtest::FaultServer::serve(bytes, req, conn);
           });
  qmtest::FakeServices fake;
  const std::string dead = "http://127.0.0.1:" + std::to_string(qmtest::closedPort());
  fake.setBody("/downloads/service/softwarelog.txt", fake.base() + "/svc\n");
  fake.setBody("/svc/QueryDownloader",
               "<Downloader><Site_id>106</Site_id><Downloader_type>3</Downloader_type>"
               "<Software_name>Brevio Video Editor</Software_name><Software_version>1.0.0.0</Software_version>"
               "<Process_name>BrevioVideoEditor.exe</Process_name><Md5>" +
                   md5 +
                   "</Md5>"
                   "<Download_url>" +
                   dead +
                   "/brevio_video_editor_setup.exe</Download_url>"
                   "<Cnet_download_url>" +
                   fake.base() + "/page</Cnet_download_url></Downloader>");
  fake.setBody("/page", "<html><a data-dl-url='" + files.url("/p/brevio_video_editor_setup.exe") + "'>get</a></html>");
  fake.setBody("/csv", "success,Norway,a,b,c,Oslo,192.0.2.44");
  fake.setBody("/collect", qmtest::FakeServices::kGifBody);
  qmtest::ScopedEnv env[] = {{"QM_REGISTRY_DIR", folders.registryFolder()},
                             {"QM_SERVICE_LIST_URL", fake.base() + "/downloads/service/softwarelog.txt"},
                             {"QM_SERVICE_FALLBACK_URL", fake.base() + "/svc"},
                             {"QM_LOCATION_URL", fake.base() + "/csv"},
                             {"QM_COLLECT_URL", fake.base() + "/collect"},
                             {"QM_ALERT_URL", fake.base() + "/alert"},
                             {"QM_ANALYTICS_PROPERTY_ID", "UA-424242-1"},
                             {"QM_SIGNATURE_TRUST_STORE", pki.caCert},
                             {"QM_TEST_SPEED_TEST_STEP_MS", "20"},
                             {"QM_TEST_SETUP_PASS_MS", "5"},
                             {"DO_NOT_TRACK", std::nullopt}};

  const std::string opt = folders.root().path() + "opt";
  const auto run = platform::runCaptured(
      QM_CLI_PROGRAM, {"qm-downloader-cli", "--quiet", "--yes", "--language", "de", "--install-folder", opt},
      std::chrono::seconds(60));
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::exists(opt + "/Brevio Video Editor/BrevioVideoEditor.exe")) << run.output;

  std::vector<std::string> actions;
  std::string urlUsed;
  for (const auto& r : fake.requestsTo("/collect")) {
    const auto fields = qmtest::formFields(r.body);
    actions.push_back(fieldValue(fields, "ea"));
    if (fieldValue(fields, "ea") == "UrlUsed") urlUsed = fieldValue(fields, "el");
  }
  // The page link is the second candidate and the only one that answers.
  EXPECT_EQ(urlUsed, "2");
  const std::vector<std::string> funnel = {"BeginDownload001",
                                           "UrlUsed",
                                           "3.Downloading...",
                                           "DownloadSuccess001",
                                           "BeginInstall001",
                                           "4.DownFinsh",
                                           "5.ProgramInstall",
                                           "InstallFinish001",
                                           "6.ProgramFinsh",
                                           "InstalllProgramTime",
                                           "Close"};
  std::vector<std::string> seen;
  for (const auto& a : actions) {
    if (std::find(funnel.begin(), funnel.end(), a) != funnel.end()) seen.push_back(a);
  }
  EXPECT_EQ(seen, funnel);
  EXPECT_TRUE(fake.requestsTo("/alert/api/exception/send").empty());
}

}  // namespace
