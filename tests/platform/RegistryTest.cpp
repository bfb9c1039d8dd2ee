#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "platform/Registry.h"

namespace reg = platform::registry;
using reg::Root;

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  qmtest::IsolatedUserFolders folders_;
};

TEST_F(RegistryTest, KeysAndValueNamesIgnoreCase) {
  ASSERT_TRUE(reg::writeString(Root::LocalMachine, "SOFTWARE\\GuidGuid13", "guid", "A-B"));
  EXPECT_EQ(reg::readString(Root::LocalMachine, "SoftWare\\guidguid13", "GUID"), "A-B");
  // Backslashes at the start and end of a path, and doubled ones inside it, make no difference.
  EXPECT_EQ(reg::readString(Root::LocalMachine, "\\SOFTWARE\\\\GuidGuid13\\", "guid"), "A-B");
  // Only the deeper key was written, so its parent must have come into being with it.
  EXPECT_TRUE(reg::keyExists(Root::LocalMachine, "software"));
  // The beginning of a key's name is not the key: names are compared whole.
  EXPECT_FALSE(reg::keyExists(Root::LocalMachine, "SOFTWARE\\Guid"));
  // The hives are separate.
  EXPECT_FALSE(reg::readString(Root::CurrentUser, "SOFTWARE\\GuidGuid13", "guid"));
}

TEST_F(RegistryTest, OverwriteDeleteAndTypes) {
  ASSERT_TRUE(reg::writeString(Root::CurrentUser, "K", "v", "one"));
  // The other spelling must replace the value, not add a second one beside it.
  ASSERT_TRUE(reg::writeString(Root::CurrentUser, "k", "V", "two"));
  EXPECT_EQ(reg::readString(Root::CurrentUser, "K", "v"), "two");

  // The empty entry in the middle must survive, so an empty string cannot mark the end of the
  // list.
  const std::vector<std::string> list{"\\??\\/opt/a/file", "", "second entry"};
  ASSERT_TRUE(reg::writeMultiString(Root::CurrentUser, "K", "multi", list));
  EXPECT_EQ(reg::readMultiString(Root::CurrentUser, "K", "multi"), list);
  // A multi-string is not text, and text is not a multi-string.
  EXPECT_FALSE(reg::readString(Root::CurrentUser, "K", "multi"));
  EXPECT_FALSE(reg::readMultiString(Root::CurrentUser, "K", "v"));

  EXPECT_TRUE(reg::deleteValue(Root::CurrentUser, "K", "V"));
  EXPECT_FALSE(reg::readString(Root::CurrentUser, "K", "v"));
  // Deleting reports whether there was something to delete, so the second attempt fails.
  EXPECT_FALSE(reg::deleteValue(Root::CurrentUser, "K", "v"));
  EXPECT_TRUE(reg::deleteKey(Root::CurrentUser, "k"));
  EXPECT_FALSE(reg::keyExists(Root::CurrentUser, "K"));
}

TEST_F(RegistryTest, ValuesSurviveExactly) {
  const std::string values[] = {"",       "  blanks kept  ",    "line\nbreak", "tab\there", "ctrl\x01\x1f\r",
                                "<&>\"'", "日本語 العربية हिंदी"};
  for (const std::string& value : values) {
    ASSERT_TRUE(reg::writeString(Root::LocalMachine, "Values", "v", value));
    EXPECT_EQ(reg::readString(Root::LocalMachine, "Values", "v"), value);
  }
  // Invalid UTF-8 is made valid before it is stored.
  ASSERT_TRUE(reg::writeString(Root::LocalMachine, "Values", "bad",
                               "a\xff"
                               "b"));
  EXPECT_EQ(reg::readString(Root::LocalMachine, "Values", "bad"),
            "a\xEF\xBF\xBD"
            "b");
}

TEST_F(RegistryTest, DamagedHiveIsKeptAsideAndStoreGoesOn) {
  for (const std::string& damaged :
       {std::string("<Hive><Key path=\"x\">"), std::string(), std::string("\x00\x01garbage", 9)}) {
    const std::string hive = reg::hiveFilePath(Root::LocalMachine);
    std::filesystem::create_directories(std::filesystem::path(hive).parent_path());
    qmtest::writeFile(hive, damaged);

    EXPECT_FALSE(reg::readString(Root::LocalMachine, "x", "y"));
    // The damaged file is beside the hive, unchanged.
    int asideCount = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(hive).parent_path())) {
      if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
        ++asideCount;
        EXPECT_EQ(qmtest::readFile(entry.path().string()), damaged);
        std::filesystem::remove(entry.path());
      }
    }
    EXPECT_EQ(asideCount, 1);
    ASSERT_TRUE(reg::writeString(Root::LocalMachine, "x", "y", "z"));
    EXPECT_EQ(reg::readString(Root::LocalMachine, "x", "y"), "z");
    std::filesystem::remove(hive);
  }
}

// Two processes each write 1,000 values at once; the lock and the
// read-modify-rename must not lose a single one.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kPerProcess = 1000;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      bool ok = true;
      for (int i = 0; i < kPerProcess; ++i) {
        ok = reg::writeString(Root::LocalMachine, "Concurrent\\P" + std::to_string(p), "v" + std::to_string(i),
                              std::to_string(p * 100000 + i)) &&
             ok;
      }
      _exit(ok ? 0 : 1);
    }
  }
  // Both are waited for (or killed) before any check can end the test. The
  // writes take about a minute on a busy machine under a sanitizer; the
  // limit stays inside the program's own 300 s.
  std::optional<int> statuses[2];
  for (int p = 0; p < 2; ++p) statuses[p] = qmtest::waitForChild(children[p], std::chrono::seconds(240));
  for (const std::optional<int>& status : statuses) {
    ASSERT_TRUE(status) << "a writing child did not end within 240 s";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
  }
  int found = 0;
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kPerProcess; ++i) {
      if (reg::readString(Root::LocalMachine, "Concurrent\\P" + std::to_string(p), "v" + std::to_string(i)) ==
          std::to_string(p * 100000 + i)) {
        ++found;
      }
    }
  }
  EXPECT_EQ(found, 2 * kPerProcess);
}

TEST(RegistryLocation, HivesFollowTheSetting) {
  qmtest::TempDir dir;
  qmtest::ScopedSetting setting("registry_dir", dir.path() + "hives");
  EXPECT_EQ(reg::hiveFilePath(Root::LocalMachine), dir.path() + "hives/HKEY_LOCAL_MACHINE.xml");
  EXPECT_EQ(reg::hiveFilePath(Root::CurrentUser), dir.path() + "hives/HKEY_CURRENT_USER.xml");
  // The hives folder does not exist yet, so the first write has to create it.
  ASSERT_TRUE(reg::writeString(Root::CurrentUser, "a", "b", "c"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "hives/HKEY_CURRENT_USER.xml"));
}

}  // namespace
