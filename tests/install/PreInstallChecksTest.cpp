/*
 * Exercises what happens before an install: finding a running copy of the product, measuring free
 * space, choosing and preparing the folder, and stopping the product's service. The fixture
 * isolates the user folders and holds one configuration, one recording view and one event sink.
 * Each call of checks() builds a new checker over those same objects, so messages add up within a
 * test, and cases that need an exact record create their own view. State such as pending renames
 * or service files has to be written before the check that reads it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "../system/RecordingEventSink.h"
#include "RecordingInstallView.h"
#include "TestSupport.h"
#include "config/CConfigure.h"
#include "install/CPreInstallChecks.h"
#include "install/InstallFolder.h"
#include "install/MessageKind.h"
#include "log/Log.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/ServiceControl.h"

namespace {

using namespace std::chrono_literals;

class PreInstallChecksTest : public ::testing::Test {
 protected:
  PreInstallChecksTest() : config_(1, 0, 0, ServiceClientPtr(nullptr, [](IWebLog*) {})) {
    // Marked as loaded by hand, because the client is null and the fields are filled in here.
    config_.LoadState = CConfigure::kLoaded;
    config_.Software_name = "Brevio Video Editor";
    // A name no other test run on this machine uses.
    config_.Process_name = "QmBrevio" + std::to_string(::getpid()) + ".exe";
  }
  // Without an argument the probe is empty and the checker measures the real file system. Tests
  // that need a fixed amount of space pass their own probe.
  CPreInstallChecks checks(CPreInstallChecks::FreeSpaceProbe probe = {}) {
    return CPreInstallChecks(config_, view_, events_, std::move(probe));
  }
  // Entries come in pairs, a source followed by its target, where an empty target means a
  // deletion.
  void pending(const std::vector<std::string>& entries) {
    platform::registry::writeMultiString(platform::registry::Root::LocalMachine, CPreInstallChecks::kSessionManagerKey,
                                         CPreInstallChecks::kPendingRenameValue, entries);
  }
  // Ends in a slash, so names can be appended directly; a test that needs the folder itself must
  // cut that slash off.
  std::string base() const { return folders_.root().path() + "opt/"; }

  // Declared first so that the isolation is in place before the other members are built and ends
  // after they are gone.
  qmtest::IsolatedUserFolders folders_;
  CConfigure config_;
  RecordingInstallView view_;
  RecordingEventSink events_;
};

TEST_F(PreInstallChecksTest, AppIsRunningFindsTheProductByExactName) {
  qmtest::TempDir dir;
  // The file merely exists at this point, which must not count as running; the same copy is
  // started further down.
  std::filesystem::copy_file("/bin/sleep", dir.file(config_.Process_name));
  EXPECT_TRUE(checks().AppIsRunning());
  EXPECT_TRUE(view_.messages().empty());

  // A name that differs only in letter case does not block.
  std::string other = config_.Process_name;
  // Turns "QmBrevio..." into "qmBrevio...", a different name on a case-sensitive comparison.
  other[0] = 'q';
  std::filesystem::copy_file("/bin/sleep", dir.file(other));
  auto lower = platform::ChildProcess::start(dir.file(other), {"x", "30"});
  ASSERT_TRUE(lower);
  EXPECT_TRUE(checks().AppIsRunning());

  auto running = platform::ChildProcess::start(dir.file(config_.Process_name), {"x", "30"});
  ASSERT_TRUE(running);
  qm::log::LogCapture log;
  EXPECT_FALSE(checks().AppIsRunning());
  EXPECT_EQ(view_.messages(), std::vector<MessageKind>{MessageKind::kAppExist});
  // The name appears twice, then the process id, as in "QmBrevio12.exe,QmBrevio12.exeID:345".
  EXPECT_TRUE(log.contains(config_.Process_name + "," + config_.Process_name + "ID:" + std::to_string(running->pid())));
  running->kill();
  lower->kill();
}

// 300 * 1024 * 1024 is 314572800, and exactly that much is refused while one byte more passes. A
// probe without a result counts as too little space, with the same message.
TEST_F(PreInstallChecksTest, FreeSpaceMustExceed300MiB) {
  const struct {
    std::optional<std::uint64_t> free;
    bool ok;
  } cases[] = {
      {314572801, true},
      {314572800, false},
      {0, false},
      {std::nullopt, false},
  };
  for (const auto& c : cases) {
    RecordingInstallView view;
    CPreInstallChecks check(config_, view, events_, [&](std::string_view) { return c.free; });
    EXPECT_EQ(check.checkFreeSpace("/opt/x"), c.ok);
    EXPECT_EQ(view.messages(),
              c.ok ? std::vector<MessageKind>{} : std::vector<MessageKind>{MessageKind::kNoEnoughSpace});
  }
  // The real probe measures the folder's file system (the nearest existing
  // ancestor): a relative folder cannot be measured and is refused.
  EXPECT_FALSE(checks().checkFreeSpace("relative/folder"));
}

// The probe reports 1 << 40 bytes, 1 TiB, so space never decides the outcome here. Without pending
// renames the proposed folder is created and kept, and no event is sent.
TEST_F(PreInstallChecksTest, PreparesTheFolderAndShowsTheInstallPage) {
  view_.SetInstallFolder(installFolderFor(base(), config_.Software_name));
  auto check = checks([](std::string_view) { return std::optional<std::uint64_t>(1ull << 40); });
  ASSERT_TRUE(check.prepareInstallFolder());
  EXPECT_TRUE(std::filesystem::is_directory(base() + "Brevio Video Editor"));
  EXPECT_EQ(view_.GetInstallFolder(), base() + "Brevio Video Editor");
  EXPECT_EQ(view_.installPages(), 1);
  EXPECT_TRUE(view_.messages().empty());
  EXPECT_TRUE(events_.events().empty());
}

TEST_F(PreInstallChecksTest, PendingRenameMovesToTheNextNumberedFolder) {
  const std::string folder = base() + "Brevio Video Editor";
  auto check = checks([](std::string_view) { return std::optional<std::uint64_t>(1ull << 40); });
  // A folder is taken when a listed source lies inside it, and the search goes on to " 1", " 2"
  // and so on until one is free. "Brevio Video Editor2/file.dll" shares only the beginning of the
  // name and does not block. In the last case the second entry is a target, and " 1" is free
  // anyway.
  const struct {
    std::vector<std::string> entries;
    std::string chosen;
  } cases[] = {
      {{}, folder},
      {{"/tmp/a", "", folder + "2/file.dll", ""}, folder},
      {{folder + "/file.dll", ""}, folder + " 1"},
      // A deletion (empty target) in the middle does not end the list.
      {{"/tmp/a", "", folder + "/file.dll", ""}, folder + " 1"},
      {{folder + "/a.dll", "", folder + " 1/b.dll", ""}, folder + " 2"},
      {{folder + "/a.dll", folder + " 2/b.dll"}, folder + " 1"},
  };
  for (const auto& c : cases) {
    pending(c.entries);
    RecordingEventSink events;
    // Starts from the unnumbered folder each time, so a move made in one case does not carry over
    // to the next.
    RecordingInstallView view(folder);
    CPreInstallChecks one(config_, view, events,
                          [](std::string_view) { return std::optional<std::uint64_t>(1ull << 40); });
    ASSERT_TRUE(one.prepareInstallFolder());
    EXPECT_EQ(view.GetInstallFolder(), c.chosen);
    const bool moved = c.chosen != folder;
    // One event reports the move however many numbers were skipped: the case that ends at " 2"
    // also sends just one.
    EXPECT_EQ(events.events(),
              moved ? std::vector<std::string>{"Other|ProcessNeedRestartSign|"} : std::vector<std::string>{});
  }
  // The numbered folder is left to the product installer to create.
  EXPECT_FALSE(std::filesystem::exists(folder + " 1"));
  EXPECT_FALSE(check.isPendingRename(base() + "Nothing"));
}

TEST_F(PreInstallChecksTest, RefusalsShowTheirMessage) {
  // Puts a plain file where the parent folder belongs, so the product folder cannot be created
  // beneath it. Space is ample, which leaves the path as the sole reason for refusal.
  qmtest::writeFile(base().substr(0, base().size() - 1), "a file where the folder should be");
  view_.SetInstallFolder(base() + "Brevio Video Editor");
  EXPECT_FALSE(
      checks([](std::string_view) { return std::optional<std::uint64_t>(1ull << 40); }).prepareInstallFolder());
  EXPECT_EQ(view_.messages(), std::vector<MessageKind>{MessageKind::kPathError});

  RecordingInstallView full(folders_.root().path() + "other/Brevio Video Editor");
  CPreInstallChecks noRoom(config_, full, events_, [](std::string_view) { return std::optional<std::uint64_t>(10); });
  EXPECT_FALSE(noRoom.prepareInstallFolder());
  EXPECT_EQ(full.messages(), std::vector<MessageKind>{MessageKind::kNoEnoughSpace});
  // The space check comes before anything is created, so a refusal leaves no empty folders behind.
  EXPECT_FALSE(std::filesystem::exists(folders_.root().path() + "other"));
  EXPECT_EQ(full.installPages(), 0);
}

// The product name is appended with a single slash unless the chosen path already contains it,
// compared by case: "/opt/brevio video editor" still gets the name added. Slashes inside a name
// become underscores, so "../../etc" turns into ".._.._etc" and stays below the chosen folder, and
// a name of just ".." is replaced by "Product".
TEST(InstallFolder, ProductNameStaysOneFolder) {
  const struct {
    const char* chosen;
    const char* name;
    const char* folder;
  } cases[] = {
      {"/opt/Brevio", "Brevio Video Editor", "/opt/Brevio/Brevio Video Editor"},
      {"/opt/Brevio/", "Brevio Video Editor", "/opt/Brevio/Brevio Video Editor"},
      {"/opt/My Brevio Video Editor files", "Brevio Video Editor", "/opt/My Brevio Video Editor files"},
      {"/opt/brevio video editor", "Brevio Video Editor", "/opt/brevio video editor/Brevio Video Editor"},
      {"/opt", "../../etc", "/opt/.._.._etc"},
      {"/opt", "..", "/opt/Product"},
      {"/opt", "a/b", "/opt/a_b"},
      {"/", "X", "/X"},
  };
  for (const auto& c : cases) EXPECT_EQ(installFolderFor(c.chosen, c.name), c.folder) << c.chosen << " " << c.name;
}

class ProductServiceTest : public PreInstallChecksTest {
 protected:
  qmtest::TempDir fake_;
  qmtest::ScopedEnv fakeDir_{"QM_FAKE_SYSTEMCTL_DIR", fake_.path()};
  qmtest::ScopedSetting systemctl_{"systemctl_path", QM_FAKE_SYSTEMCTL};
  qmtest::ScopedSetting poll_{"service_poll_ms", "5"};
};

TEST_F(ProductServiceTest, StopsTheServiceOfTheProduct) {
  EXPECT_EQ(CPreInstallChecks::serviceNameFor(6), "QuillmarshWinAdService");
  EXPECT_EQ(CPreInstallChecks::serviceNameFor(105), "QuillmarshDataRecoveryService");
  EXPECT_EQ(CPreInstallChecks::serviceNameFor(0), "");

  // Id 0 maps to no service name, so the call returns 0 and the log shows that systemctl was not
  // run.
  config_.Software_id = 0;
  EXPECT_EQ(checks().stopProductService(), 0);
  EXPECT_EQ(qmtest::readFile(fake_.file("calls.log")), "");

  qmtest::writeFile(fake_.file("QuillmarshWinAdService.service.state"), "active");
  qmtest::writeFile(fake_.file("QuillmarshWinAdService.service.countdown"), "2");
  config_.Software_id = 6;
  EXPECT_EQ(checks().stopProductService(), platform::kServiceStopped);
  EXPECT_EQ(qmtest::readFile(fake_.file("QuillmarshWinAdService.service.state")), "inactive");

  // No state file was written for this product's service, so it is reported as not found rather
  // than stopped.
  config_.Software_id = 105;
  EXPECT_EQ(checks().stopProductService(), platform::kServiceNotFound);
}

}  // namespace
