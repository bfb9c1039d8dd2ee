// Source choice against a local file server: fixed choices by type, the
// speed test's tie rule and CDN ban, and the download page's link.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>

#include "../system/RecordingEventSink.h"
#include "FakeServices.h"
#include "FaultServer.h"
#include "RecordingInstallView.h"
#include "TestContent.h"
#include "TestSupport.h"
#include "install/CSourceChooser.h"
#include "install/CUninstallRegistry.h"
#include "log/Log.h"

namespace {

using qmtest::FaultConnection;
using qmtest::FaultRequest;
using qmtest::FaultServer;

// The fixture is built anew for each test, so events, bars and request counts start from nothing.
// Calls to choose() within one test share the folders, the view and the event sink.
class SourceChooser : public ::testing::Test {
 protected:
  SourceChooser() {
    for (const char* path : {"/a.exe", "/b.exe", "/dl.c.exe"}) {
      server_.on(path,
                 [this](const FaultRequest& req, FaultConnection& conn) { FaultServer::serve(content_, req, conn); });
    }
  }
  std::string choose(std::vector<std::string> candidates, int type) {
    CSourceChooser chooser(folders_.tempFolder() + "d/", "Brevio", view_, "%0.f%%", events_);
    return chooser.checkRemotePath(std::move(candidates), type);
  }
  qmtest::IsolatedUserFolders folders_;
  qmtest::ScopedSetting step_{"test_speed_test_step_ms", "30"};
  // Declared before server_ and so destroyed after it: the handlers reach this string through the
  // fixture pointer for as long as the server can call them.
  const std::string content_ = qmtest::patternContent(300000, 2);
  FaultServer server_;
  RecordingInstallView view_{"/opt"};
  RecordingEventSink events_;
};

TEST_F(SourceChooser, FixedChoicesByType) {
  const std::vector<std::string> urls = {server_.url("/dl.c.exe"), server_.url("/a.exe")};
  EXPECT_EQ(choose(urls, 1), server_.url("/a.exe"));
  EXPECT_EQ(choose(urls, 2), server_.url("/dl.c.exe"));
  qm::log::LogCapture log;
  // Type 1 passed over /dl.c.exe above although it came first; with no other address to take, it
  // gives an empty string.
  EXPECT_EQ(choose({server_.url("/dl.c.exe")}, 1), "");
  EXPECT_TRUE(log.contains(" checkRemotePath fail: -1"));
  EXPECT_TRUE(events_.events().empty());
}

TEST_F(SourceChooser, SpeedTestTieKeepsTheFirstAndCleansUp) {
  qm::log::LogCapture log;
  EXPECT_EQ(choose({server_.url("/a.exe"), server_.url("/b.exe")}, 3), server_.url("/a.exe"));
  // One size event per candidate comes before the final choice, whose number counts from 1: the
  // first address gives 1.
  EXPECT_EQ(events_.events(), std::vector<std::string>({"GetSize|TestSpeedService|Success/Null/Null/Null/Null",
                                                        "GetSize|TestSpeedService|Success/Null/Null/Null/Null",
                                                        "DownloaderInfo|UrlUsed|1"}));
  EXPECT_TRUE(log.contains(" UrlDownloaded 1 "));
  EXPECT_FALSE(std::filesystem::exists(folders_.tempFolder() + "d/temp"));
  EXPECT_FALSE(std::filesystem::exists(folders_.tempFolder() + "d/temp.xml"));
  const std::vector<int> bars = view_.bars();
  ASSERT_FALSE(bars.empty());
  EXPECT_EQ(bars.back(), 10);
}

// A download folder too small for the file: the speed test cannot begin,
// and the empty choice says so (the road then reports a full disk, not a
// server that failed). Needs the right to mount a small tmpfs.
TEST_F(SourceChooser, AFileThatDoesNotFitTheFolderIsNoRoomNotAFailedServer) {
  // Mount and unmount are tied to this object's life, so the folder is also released when the test
  // leaves early. It is a local, hence gone before the fixture's folders_.
  struct SmallFolder {
    std::string path;
    bool mounted = false;
    explicit SmallFolder(std::string at) : path(std::move(at)) {
      std::filesystem::create_directories(path);
      // 64k is 65,536 bytes, less than the 300,000 the server offers, so the file cannot fit
      // however much room the disk has.
      mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
    }
    ~SmallFolder() {
      // A lazy unmount detaches the folder even if a file in it is still open; a plain one would
      // fail as busy.
      if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
  } small(folders_.tempFolder() + "small/");
  if (!small.mounted) GTEST_SKIP() << "no right to mount a tmpfs here";
  CSourceChooser chooser(small.path, "Brevio", view_, "%0.f%%", events_);
  EXPECT_EQ(chooser.checkRemotePath({server_.url("/a.exe"), server_.url("/b.exe")}, 3), "");
  // An empty choice alone is ambiguous, as type 1 also returns one when no address suits; this
  // flag names the cause.
  EXPECT_TRUE(chooser.lackedSpace());
  // Where the file fits, the same servers are chosen and nothing lacked room.
  CSourceChooser roomy(folders_.tempFolder() + "d/", "Brevio", view_, "%0.f%%", events_);
  EXPECT_EQ(roomy.checkRemotePath({server_.url("/a.exe")}, 3), server_.url("/a.exe"));
  EXPECT_FALSE(roomy.lackedSpace());
}

TEST_F(SourceChooser, ForbiddenCdnIsNotTested) {
  // The product name must be the one choose() hands to the chooser. A stored 3 does not ban the
  // CDN, while 4 does.
  CUninstallRegistry("Brevio").writeUninstallValue("RequestTooMuchTimes", "4");
  EXPECT_EQ(choose({server_.url("/dl.c.exe"), server_.url("/b.exe")}, 3), server_.url("/b.exe"));
  EXPECT_EQ(server_.count("/dl.c.exe"), 0);
  // The number is the place in the list as passed in: /b.exe is 2 even though the banned address
  // before it was skipped.
  EXPECT_EQ(events_.events().back(), "DownloaderInfo|UrlUsed|2");
}

TEST_F(SourceChooser, PageLink) {
  const std::string link = server_.url("/a.exe");
  const struct {
    std::string page;
    std::string expected;
  } cases[] = {
      {"<a data-dl-url='" + link + "'>x</a>", link},
      {"<a data-dl-url='" + link, link},  // no closing quote: the rest of the page
      {"<a data-dl-url='http://127.0.0.1:" + std::to_string(qmtest::closedPort()) + "/x.exe'>",
       ""},  // header check fails
      {"<a data-dl-url=''>", ""},
      {"<a data-dl-url='file:///etc/passwd'>", ""},                                          // only web addresses
      {std::string(std::size_t{10} * 1024 * 1024, 'x') + "data-dl-url='" + link + "'", ""},  // beyond the 200,000 bytes
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = "/page" + std::to_string(n++);
    // The handler takes its own copy of the page because it stays registered after this pass; a
    // reference would dangle by then.
    const std::string page = c.page;
    server_.on(path, [page](const FaultRequest& req, FaultConnection& conn) { FaultServer::serve(page, req, conn); });
    EXPECT_EQ(CSourceChooser::findPageDownloadLink(server_.url(path)), c.expected) << path;
  }
  EXPECT_EQ(CSourceChooser::findPageDownloadLink(""), "");
}

}  // namespace
