/*
 * Checks how a product configuration is filled: from the service's XML answer when one can be
 * used, otherwise from the skin's labels. The fixture's load() scripts the answers, reads the
 * start-up labels and hands the loader a factory for the fake client. Tests then compare the
 * record, the queries the client kept and the trace log. The record owns the client, so queries
 * must be looked at while the returned config is alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeServiceClient.h"
#include "SkinConfiguration.h"
#include "TestSupport.h"
#include "config/CConfigure.h"
#include "config/LoadProductConfiguration.h"
#include "log/Log.h"

namespace {

using qmtest::FakeServiceClient;

// Counts how many labels were read, to show when the skin is not consulted.
class CCountingLabels final : public ILabelSource {
 public:
  explicit CCountingLabels(CMapLabelSource inner) : inner_(std::move(inner)) {}
  std::optional<std::string> labelText(std::string_view name) const override {
    ++reads;
    return inner_.labelText(name);
  }
  mutable int reads = 0;

 private:
  CMapLabelSource inner_;
};

class ConfigureTest : public ::testing::Test {
 protected:
  // Loads with a scripted client and keeps a pointer to it for inspection.
  std::unique_ptr<CConfigure> load(const ILabelSource& labels, std::vector<std::optional<std::string>> answers) {
    client_ = new FakeServiceClient(std::move(answers));
    auto* client = client_;
    const StartupLabels ids = readStartupLabels(labels);
    // The factory wraps a client that already exists, so it must run only once: a second owner
    // would delete the same object again.
    return loadProductConfiguration(labels, ids, [client] {
      return ServiceClientPtr(client, [](IWebLog* c) { delete static_cast<FakeServiceClient*>(c); });
    });
  }

  std::string trace() const { return qmtest::readFile(folders_.tempFolder() + "QM_GetDownloaderInfo.log"); }

  qmtest::IsolatedUserFolders folders_;
  FakeServiceClient* client_ = nullptr;  // owned by the record
};

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t countOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

// The answer holds only Md5, so an empty Download_url shows that gaps are not filled from the
// skin. The single query shows that the first usable answer ends the attempts.
TEST_F(ConfigureTest, ServerAnswerIsTakenWholeAndTheSkinIsNotRead) {
  CCountingLabels labels(qmtest::stagedConfigurationLabels());
  const auto config = load(labels, {"<Config><Md5>abc</Md5></Config>"});
  EXPECT_EQ(config->LoadState, CConfigure::kLoaded);
  EXPECT_EQ(config->LoadOrigin, CConfigure::kOriginServer);
  EXPECT_EQ(config->Md5, "abc");
  EXPECT_EQ(config->Download_url, "");
  EXPECT_TRUE(config->DownloadUrls.empty());
  EXPECT_EQ(config->Downloader_type, 3);
  // Only the four start-up labels were read, before the record existed.
  EXPECT_EQ(labels.reads, 4);
  ASSERT_EQ(client_->queries().size(), 1u);
  EXPECT_EQ(client_->queries()[0].softwareId, 170);
  EXPECT_EQ(client_->queries()[0].languageId, 1033);
  EXPECT_EQ(client_->queries()[0].siteId, 123);
}

TEST_F(ConfigureTest, EveryAnswerFieldAndTheAddressList) {
  // Numbers are read leniently: " 42x" gives 42, while "bad" has no digits and leaves the start-up
  // value 123. Filesize is 5 * 2^30, too large for 32 bits. Of the three download addresses only
  // Download_url and Extra_download_url join the list, in that order.
  const std::string answer =
      "<Downloader>"
      "<Downloader_id>171</Downloader_id><Software_id> 42x</Software_id><Site_id>bad</Site_id>"
      "<Downloader_type>1</Downloader_type><Filesize>5368709120</Filesize><Language_id>2052</Language_id>"
      "<Software_name>Brevio &amp; Friends</Software_name><Software_version>2.0.0.1</Software_version>"
      "<Process_name>Brevio.exe</Process_name><Install_url>i</Install_url>"
      "<Download_url>http://a/x.exe</Download_url><Banner_url>b</Banner_url><Licensefile_url>l</Licensefile_url>"
      "<Md5>first</Md5><Md5>second</Md5><Extra_download_url>http://b/y.exe</Extra_download_url>"
      "<Cnet_download_url>http://page</Cnet_download_url><Md5_extra>e</Md5_extra><Unknown>u</Unknown>"
      "</Downloader>";
  const auto config = load(qmtest::stagedConfigurationLabels(), {answer});
  EXPECT_EQ(config->Downloader_id, 171);
  EXPECT_EQ(config->Software_id, 42);
  EXPECT_EQ(config->Site_id, 123);       // not a number: unchanged
  EXPECT_EQ(config->Language_id, 1033);  // never from the answer
  EXPECT_EQ(config->Downloader_type, 1);
  EXPECT_EQ(config->Filesize, 5368709120LL);
  EXPECT_EQ(config->Software_name, "Brevio & Friends");
  EXPECT_EQ(config->Md5, "second");  // a later element wins
  EXPECT_EQ(config->Md5_extra, "e");
  EXPECT_EQ(config->Cnet_download_url, "http://page");
  EXPECT_EQ(config->DownloadUrls, (std::vector<std::string>{"http://a/x.exe", "http://b/y.exe"}));
}

TEST_F(ConfigureTest, BadAnswersFallThroughToTheSkinAfterThreeTracedAttempts) {
  // Bad input of different kinds: 5000 opening brackets, 2000 elements never closed, and a
  // well-formed answer whose name alone is 10 << 20 = 10485760 bytes, refused although its XML is
  // correct.
  const std::string deep = std::string(5000, '<') + "a>";
  std::string nested;
  for (int i = 0; i < 2000; ++i) nested += "<a>";
  std::string huge = "<Config><Software_name>" + std::string(10 << 20, 'x') + "</Software_name></Config>";
  const std::vector<std::vector<std::optional<std::string>>> scripts = {
      {std::nullopt, std::nullopt, std::nullopt},
      {"", "not xml at all", deep},
      {nested, huge, "\xff\xfe<"},
  };
  for (const auto& script : scripts) {
    // New folders for each script give each round its own log; with a shared one the counts below
    // would grow to 6 and 9.
    qmtest::IsolatedUserFolders fresh;
    const auto config = load(qmtest::stagedConfigurationLabels(), script);
    EXPECT_EQ(client_->queries().size(), 3u);
    EXPECT_EQ(config->LoadOrigin, CConfigure::kOriginSkin);
    EXPECT_EQ(config->Software_name, "Brevio Video Editor");
    const std::string text = qmtest::readFile(fresh.tempFolder() + "QM_GetDownloaderInfo.log");
    EXPECT_EQ(countOf(text, "GetDownloaderInfo...\n"), 3u);
    EXPECT_EQ(countOf(text, "GetDownloaderInfo return "), 3u);
  }
}

// The scripted answer would be usable, so ending at the skin shows it was never asked for. The
// empty label is read as 0, and each of the three attempts is still traced, with -1.
TEST_F(ConfigureTest, EmptySiteIdSendsNoQueryAndTracesMinusOne) {
  CMapLabelSource labels = qmtest::stagedConfigurationLabels();
  labels.set("Site_id", "");
  const auto config = load(labels, {"<C><Md5>never</Md5></C>"});
  EXPECT_EQ(config->LoadOrigin, CConfigure::kOriginSkin);
  EXPECT_EQ(config->Site_id, 0);
  EXPECT_EQ(countOf(trace(), "GetDownloaderInfo return -1\n"), 3u);
  // Each traced line starts with a time stamp "yyyy-mm-dd hh:mm:ss ".
  EXPECT_EQ(trace().substr(4, 1), "-");
  // The stamp takes positions 0 to 18, so the compared text starts with the blank at 19 and ends
  // with the first dot of "GetDownloaderInfo...".
  EXPECT_EQ(trace().substr(19, 19), " GetDownloaderInfo.");
}

// Skin numbers are read as leniently, " 170a" giving 170, but text without digits becomes 0 here,
// where a bad number in an answer leaves the old value. An empty extra address is not listed, so
// one entry remains.
TEST_F(ConfigureTest, SkinLabelsAndTheirNumbers) {
  CMapLabelSource labels = qmtest::stagedConfigurationLabels();
  labels.set("Downloader_id", " 170a");
  labels.set("Software_id", "abc");
  labels.set("Filesize", "");
  labels.set("Extra_download_url", "");
  const auto config = load(labels, {});
  EXPECT_EQ(config->LoadState, CConfigure::kLoaded);
  EXPECT_EQ(config->LoadOrigin, CConfigure::kOriginSkin);
  EXPECT_EQ(config->Downloader_id, 170);
  EXPECT_EQ(config->Software_id, 0);
  EXPECT_EQ(config->Filesize, 0);
  EXPECT_EQ(config->Process_name, "BrevioVideoEditor.exe");
  EXPECT_EQ(config->DownloadUrls, (std::vector<std::string>{config->Download_url}));
}

TEST_F(ConfigureTest, LongProductNameFromTheServerIsCut) {
  const auto config = load(qmtest::stagedConfigurationLabels(),
                           {"<C><Software_name>" + std::string(300, 'n') + "</Software_name></C>"});
  EXPECT_EQ(config->Software_name.size(), CConfigure::kMaxSoftwareNameUnits);
}

TEST_F(ConfigureTest, PrintContentWritesTheDump) {
  const auto config = load(qmtest::stagedConfigurationLabels(), {});
  // Capture starts after the load, so the 17 lines come from printContent alone.
  qm::log::LogCapture capture;
  config->printContent();
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], " Configure Load From File! ");
  EXPECT_EQ(lines[1], " [File ContentLength]: 0");
  EXPECT_EQ(lines[2], " [Downloader Id]: 170");
  EXPECT_EQ(lines[6], " [Software Name]: Brevio Video Editor");
  EXPECT_EQ(lines[7], " [Software Version]: 1.0.0.0");
  EXPECT_EQ(lines[16], " [MD5 Extra String]: ");
}

}  // namespace
