/*
 * Checks how uninstall values are stored below the local machine root, how a product name becomes
 * a single key, and how the stored CDN failure count decides the ban. Each test sets up isolated
 * folders before it writes, which keeps its keys apart from those of other tests. The count is
 * kept as text, so the tests read and plant it like an ordinary value.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "install/CUninstallRegistry.h"
#include "platform/Registry.h"

namespace {

constexpr auto kHklm = platform::registry::Root::LocalMachine;

TEST(UninstallRegistry, ReadAndWriteUnderTheProductKey) {
  qmtest::IsolatedUserFolders folders;
  CUninstallRegistry key("Brevio Video Editor");
  std::string text = "unchanged";
  // A missing value returns 0 and leaves the output string as it was; 1 means it was found.
  EXPECT_EQ(key.readUninstallValue("DisplayName", text), 0);
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(key.writeUninstallValue("DisplayName", "Brevio"), 1);
  EXPECT_EQ(key.readUninstallValue("displayname", text), 1);
  EXPECT_EQ(text, "Brevio");
  EXPECT_EQ(platform::registry::readString(
                kHklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brevio Video Editor", "DisplayName"),
            "Brevio");
  // 130 UTF-16 units do not fit the 260-byte buffer.
  key.writeUninstallValue("Long", std::string(130, 'x'));
  // 130 units take 260 bytes and the terminator 2 more, 262 in all; 129 come to exactly 260.
  EXPECT_EQ(key.readUninstallValue("Long", text), 0);
  key.writeUninstallValue("Long", std::string(129, 'x'));
  EXPECT_EQ(key.readUninstallValue("Long", text), 1);
}

TEST(UninstallRegistry, ServerNamesStayOneKey) {
  qmtest::IsolatedUserFolders folders;
  for (const char* name : {"..\\..\\Run", "../../Run", "a\\b", "..", ""}) {
    CUninstallRegistry key(name);
    const std::string& path = key.keyPath();
    const std::string last = path.substr(std::string(CUninstallRegistry::kUninstallRoot).size());
    EXPECT_EQ(last.find('\\'), std::string::npos) << name;
    EXPECT_EQ(last.find('/'), std::string::npos) << name;
    EXPECT_NE(last, "..") << name;
    EXPECT_FALSE(last.empty()) << name;
    key.writeUninstallValue("V", "1");
  }
  EXPECT_FALSE(platform::registry::keyExists(kHklm, "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Run"));
  EXPECT_FALSE(platform::registry::keyExists(kHklm, "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\a\\b"));
}

TEST(UninstallRegistry, CdnFailureCountWrapsAtColon) {
  qmtest::IsolatedUserFolders folders;
  CUninstallRegistry key("Brevio Video Editor");
  EXPECT_FALSE(key.isCdnForbidden());
  // A single character is stepped on: after 9 comes the next ASCII character, the colon, which
  // does not read as a number, so the ban ends and the count restarts at 1.
  const char* expected[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", ":", "1", "2"};
  const bool forbidden[] = {false, false, false, true, true, true, true, true, true, false, false, false};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    key.countCdnFailure();
    std::string text;
    ASSERT_EQ(key.readUninstallValue(CUninstallRegistry::kCdnFailureValue, text), 1);
    EXPECT_EQ(text, expected[i]) << i;
    EXPECT_EQ(key.isCdnForbidden(), forbidden[i]) << i;
  }

  // The stored number is added to the character 0 and raised by one: 12 gives 48 + 12 + 1 = 61,
  // the equals sign. 99 would reach 148 and is held at 126, the tilde. Negative values and text
  // without a number count as 0.
  const struct {
    const char* stored;
    bool forbidden;
    const char* next;
  } cases[] = {
      {"4", true, "5"},  {"3", false, "4"}, {"0", false, "1"}, {"-5", false, "1"},
      {"x", false, "1"}, {"", false, "1"},  {"12", true, "="}, {"99", true, "~"},
  };
  for (const auto& c : cases) {
    key.writeUninstallValue(CUninstallRegistry::kCdnFailureValue, c.stored);
    EXPECT_EQ(key.isCdnForbidden(), c.forbidden) << c.stored;
    key.countCdnFailure();
    std::string text;
    key.readUninstallValue(CUninstallRegistry::kCdnFailureValue, text);
    EXPECT_EQ(text, c.next) << c.stored;
  }
}

}  // namespace
