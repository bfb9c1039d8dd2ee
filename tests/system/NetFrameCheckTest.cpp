#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "TestSupport.h"
#include "log/Log.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "system/NetFrameCheck.h"

namespace {

using namespace FuntionImpl;

// A new fixture, and so a new folder, is made for each test. Within one test the file and registry
// persist from row to row.
class NetFrameCheckTest : public ::testing::Test {
 protected:
  // Replaces the whole file, so nothing from an earlier row remains.
  void db(const std::string& text) { qmtest::writeFile(folders_.root().file("NetFrameCheck.db"), text); }
  void installed(const char* version) {
    platform::registry::writeString(platform::registry::Root::LocalMachine, kNetFrameworkKey, "Version", version);
  }
  std::string folder() const { return folders_.root().path(); }

  qmtest::IsolatedUserFolders folders_;
};

// Missing, empty or non-numeric pieces become 0 and a fifth piece is dropped. Out of range is
// handled in two ways: -1 wraps to 0xFFFFFFFF, while 99999999999 stops at 0x7FFFFFFF.
TEST(ParseVersion, Pieces) {
  const struct {
    const char* text;
    FourPartVersion version;
  } cases[] = {
      {"4.7.2", {4, 7, 2, 0}},
      {"4.7.2\n", {4, 7, 2, 0}},
      {"4.5.51209", {4, 5, 51209, 0}},
      {"1.2.3.4.5", {1, 2, 3, 4}},
      {"", {0, 0, 0, 0}},
      {"x.y", {0, 0, 0, 0}},
      {" 4 . 8", {4, 8, 0, 0}},
      {"4..8", {4, 0, 8, 0}},
      {"-1.2", {0xFFFFFFFFu, 2, 0, 0}},
      {"99999999999.1", {0x7FFFFFFFu, 1, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseVersion(c.text), c.version) << c.text;
}

TEST_F(NetFrameCheckTest, RequiredAgainstInstalled) {
  const struct {
    const char* required;
    const char* installed;
    bool show;
  } cases[] = {
      {"4.7.2", "4.6.1", true},    {"4.7.2", "4.8", false}, {"4.7.2", "4.7.2", false},
      {"4.5", "4.5.51209", false}, {"4.8", nullptr, true},  {"4.0", "4.0.0.1", false},
  };
  for (const auto& c : cases) {
    db(std::string("[Settings]\r\nNetFrameworkVersion=") + c.required + "\r\n");
    if (c.installed != nullptr) {
      installed(c.installed);
    } else {
      platform::registry::deleteKey(platform::registry::Root::LocalMachine, kNetFrameworkKey);
    }
    qm::log::LogCapture log;
    EXPECT_EQ(WillShowNetFrameCheck(folder()), c.show) << c.required << " vs " << (c.installed ? c.installed : "-");
    EXPECT_TRUE(log.contains(std::string(" LocalNetFrame: ") + (c.installed ? c.installed : "") +
                             ", NeedNetFrame: " + c.required));
  }
}

// The key counts only inside [Settings], spelled exactly and directly followed by "="; a byte
// order mark before the section does no harm. The first match wins, so 4.8 is returned and not 9.
// The value keeps its line end, which parseVersion ignores.
TEST_F(NetFrameCheckTest, WhereTheKeyLineCounts) {
  installed("4.0");
  const struct {
    const char* text;
    const char* required;
  } cases[] = {
      {"[Settings]\nNetFrameworkVersion=4.8\n", "4.8\n"},
      {"\xEF\xBB\xBF[Settings]\nNetFrameworkVersion=4.8", "4.8"},
      {"[Other]\n[Settings]\nName=x\nNetFrameworkVersion=4.8\nNetFrameworkVersion=9\n", "4.8\n"},
      {"NetFrameworkVersion=4.8\n[Settings]\n", ""},
      {"[Settings]\n[Text]\nNetFrameworkVersion=4.8\n", ""},
      {"[Settings]\nNetFrameworkVersion =4.8\n", ""},
      {"[Settings]\nnetframeworkversion=4.8\n", ""},
      {"[Settings]\n=NetFrameworkVersion=4.8\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    db(c.text);
    EXPECT_EQ(readRequiredNetVersion(folder()), c.required) << c.text;
  }
  qm::log::LogCapture log;
  // Without a required version the answer is false and no comparison is logged.
  db("[Settings]\n");
  EXPECT_FALSE(WillShowNetFrameCheck(folder()));
  EXPECT_FALSE(log.contains("LocalNetFrame"));
}

TEST_F(NetFrameCheckTest, BadFiles) {
  // Missing, a folder, a pipe (which would block a reader).
  EXPECT_EQ(readRequiredNetVersion(folder()), "");
  std::string text;
  ::mkdir((folder() + "NetFrameCheck.db").c_str(), 0700);
  EXPECT_EQ(readRequiredNetVersion(folder()), "");
  ::rmdir((folder() + "NetFrameCheck.db").c_str());
  ASSERT_EQ(::mkfifo((folder() + "NetFrameCheck.db").c_str(), 0600), 0);
  EXPECT_EQ(readRequiredNetVersion(folder()), "");
  ::unlink((folder() + "NetFrameCheck.db").c_str());

  // Binary junk, with and without line ends, then a key line after it.
  std::mt19937 random(11);
  // One mebibyte from a generator with a fixed seed, so a failure can be repeated with the same
  // bytes.
  std::string junk(1 << 20, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  db(junk);
  EXPECT_NO_FATAL_FAILURE(readRequiredNetVersion(folder()));
  db("[Settings]\n" + junk + "\nNetFrameworkVersion=4.8\n");
  const std::string found = readRequiredNetVersion(folder());
  // The junk may happen to contain a line that ends the section, so not finding the key is
  // accepted too, but a damaged value is not.
  EXPECT_TRUE(found.empty() || found == "4.8\n") << found.size();
  EXPECT_TRUE(platform::isValidUtf8(found));

  // 100,000 lines before the key: read to the end, found.
  std::string many = "[Settings]\n";
  for (int i = 0; i < 100000; ++i) many += "Key" + std::to_string(i) + "=value\n";
  db(many + "NetFrameworkVersion=4.8\n");
  EXPECT_EQ(readRequiredNetVersion(folder()), "4.8\n");

  // A line longer than one read is read as pieces: the key at the start of a
  // later piece counts, as it does with the Windows version's bounded reads.
  db("[Settings]\n" + std::string(1023, 'x') + "NetFrameworkVersion=4.8\n");
  // The 1023 x's fill the first piece exactly, so the second one begins with the key.
  EXPECT_EQ(readRequiredNetVersion(folder()), "4.8\n");
  // With one x fewer the first piece also takes the "N", the next begins with
  // "etFrameworkVersion", and nothing matches.
  db("[Settings]\n" + std::string(1022, 'x') + "NetFrameworkVersion=4.8\n");
  EXPECT_EQ(readRequiredNetVersion(folder()), "");
}

}  // namespace
