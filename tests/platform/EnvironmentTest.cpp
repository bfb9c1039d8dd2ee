// Settings, folders, locale, tick, file version and OS name: the small
// platform services whose answers depend on the environment.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "TestSupport.h"
#include "platform/FileVersion.h"
#include "platform/Folders.h"
#include "platform/Locale.h"
#include "platform/OsInfo.h"
#include "platform/Settings.h"
#include "platform/Tick.h"

namespace {

// Puts small platform services into a known environment and checks their answers. Guards set
// variables and settings for one scope, and temporary folders hold the settings files, caches and
// sample files the services are pointed at. When a guard goes, the value beneath it shows again,
// and some tests rely on that by nesting guards. The settings file needs one step more: after its
// path changes, reloadSettingFiles() is called before a key is asked for.
TEST(Settings, OverrideThenEnvironmentThenFileThenDefault) {
  qmtest::TempDir dir;
  qmtest::writeFile(dir.file("settings.conf"), "# comment\n collect_url = http://file.example/collect \nother=1\n");
  qmtest::ScopedEnv file("QM_SETTINGS_FILE", dir.file("settings.conf"));
  platform::reloadSettingFiles();

  EXPECT_EQ(platform::setting("missing_key", "builtin"), "builtin");
  EXPECT_EQ(platform::setting("collect_url", "builtin"), "http://file.example/collect");
  {
    qmtest::ScopedEnv env("QM_COLLECT_URL", "http://env.example/collect");
    // Asked in capitals on purpose: the key's case must not matter, and the variable is the key in
    // capitals behind QM_.
    EXPECT_EQ(platform::setting("COLLECT_URL", "builtin"), "http://env.example/collect");
    qmtest::ScopedSetting override("collect_url", "http://127.0.0.1:1/collect");
    EXPECT_EQ(platform::setting("collect_url", "builtin"), "http://127.0.0.1:1/collect");
  }
  // Both guards are gone, so the file's value shows again; an answer kept from the last question
  // would fail here.
  EXPECT_EQ(platform::setting("collect_url", "builtin"), "http://file.example/collect");
  platform::reloadSettingFiles();
}

// Every millisecond setting is read by one rule: a whole number from 1 ms to
// a day, else the key's built-in default.
TEST(Settings, MillisecondsByOneRule) {
  // 1000 is the key's default. The upper limit is 24 * 60 * 60 * 1000 = 86,400,000, and one more
  // falls back to the default instead of being cut to the limit. "12abc" falls back too, as the
  // whole text must be a number.
  const struct {
    const char* text;
    long expected;
  } cases[] = {{"", 1000},  {"250", 250}, {"1", 1},        {"86400000", 86400000}, {"86400001", 1000},
               {"0", 1000}, {"-5", 1000}, {"12abc", 1000}, {"1e3", 1000},          {"oops", 1000}};
  for (const auto& c : cases) {
    qmtest::ScopedSetting value("test_setup_pass_ms", c.text);
    EXPECT_EQ(platform::settingMs(platform::settings::kTestSetupPassMs).count(), c.expected) << '"' << c.text << '"';
  }
}

// DO_NOT_TRACK as people write it, and the settings file's own switch.
TEST(Settings, DoNotTrackAsPeopleWriteIt) {
  // An empty optional means that the variable is not set, which is not the same as set to nothing.
  // In the last row the variable says 0 and the setting true: either one can opt out, and a 0 in
  // one does not cancel the other.
  const struct {
    std::optional<std::string> environment;
    const char* setting;
    bool optedOut;
  } cases[] = {{std::nullopt, "", false},  {"", "", false},    {"0", "", false},  {"1", "", true},
               {"true", "", true},         {"yes", "", true},  {" 1 ", "", true}, {std::nullopt, "1", true},
               {std::nullopt, "0", false}, {"0", "true", true}};
  for (const auto& c : cases) {
    qmtest::ScopedEnv environment("DO_NOT_TRACK", c.environment);
    qmtest::ScopedSetting setting("do_not_track", c.setting);
    EXPECT_EQ(platform::doNotTrack(), c.optedOut) << c.environment.value_or("(unset)") << " / " << c.setting;
  }
}

// The list of keys: unique names, and the test-only ones (which only shorten
// a wait) carry the prefix and a millisecond type.
TEST(Settings, OneListOfKeys) {
  std::set<std::string_view> names;
  for (const auto& key : platform::settings::all()) {
    EXPECT_TRUE(names.insert(key.name).second) << key.name;
    EXPECT_FALSE(key.meaning.empty()) << key.name;
    // rfind with position 0 looks only at the start, so this is a prefix test; a key with test_
    // further in does not match.
    if (key.name.rfind("test_", 0) == 0) {
      EXPECT_EQ(key.type, platform::settings::Type::Milliseconds) << key.name;
    }
  }
}

TEST(Folders, TemporaryFolderIsPrivate) {
  qmtest::TempDir dir;
  // The cache folder does not exist yet, so the fallback has to create it as well as choose it;
  // the mode check at the end depends on that.
  qmtest::ScopedEnv cache("XDG_CACHE_HOME", dir.path() + "cache");
  {
    // A private TMPDIR is used as it is.
    mkdir((dir.path() + "mine").c_str(), 0700);
    qmtest::ScopedEnv tmp("TMPDIR", dir.path() + "mine");
    EXPECT_EQ(platform::userTempFolder(), dir.path() + "mine/");
  }
  for (const char* shared : {"/tmp", "/nonexistent-folder"}) {
    // A world-writable or missing TMPDIR is not: the private cache folder is.
    qmtest::ScopedEnv tmp("TMPDIR", shared);
    EXPECT_EQ(platform::userTempFolder(), dir.path() + "cache/quillmarsh/") << shared;
  }
  {
    // Nor is a symbolic link to a private folder.
    std::filesystem::create_directory_symlink(dir.path() + "mine", dir.path() + "link");
    qmtest::ScopedEnv tmp("TMPDIR", dir.path() + "link");
    EXPECT_EQ(platform::userTempFolder(), dir.path() + "cache/quillmarsh/");
  }
  struct stat st {};
  ASSERT_EQ(stat((dir.path() + "cache/quillmarsh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Folders, CacheFolderThatIsALinkIsRefusedAndLeftAlone) {
  // Someone else's folder behind a link where our cache folder goes: it is
  // no private folder of ours, and its mode must not change through the link.
  qmtest::TempDir dir;
  const std::string victim = dir.path() + "victim";
  ASSERT_EQ(mkdir(victim.c_str(), 0755), 0);
  // mkdir's mode is cut by the umask, so chmod sets it exactly. With a umask of 077 the folder
  // would start as 0700 and the later check for 0755 would fail for the wrong reason.
  ASSERT_EQ(chmod(victim.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir.path() + "cache").c_str(), 0700), 0);
  std::filesystem::create_directory_symlink(victim, dir.path() + "cache/quillmarsh");
  qmtest::ScopedEnv cache("XDG_CACHE_HOME", dir.path() + "cache");
  qmtest::ScopedEnv tmp("TMPDIR", "/tmp");
  // An empty answer means that no private folder can be had: /tmp is shared and the cache entry is
  // a link.
  EXPECT_EQ(platform::userTempFolder(), "");
  struct stat st {};
  ASSERT_EQ(stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  // Our own folder that others may enter is tightened and used.
  std::filesystem::remove(dir.path() + "cache/quillmarsh");
  ASSERT_EQ(mkdir((dir.path() + "cache/quillmarsh").c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir.path() + "cache/quillmarsh").c_str(), 0755), 0);
  EXPECT_EQ(platform::userTempFolder(), dir.path() + "cache/quillmarsh/");
  ASSERT_EQ(stat((dir.path() + "cache/quillmarsh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Folders, ProgramFilesAndDirectories) {
  const char* home = getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(platform::programFilesFolder(), platform::runningAsRoot() ? "/opt/" : std::string(home) + "/.local/opt/");
  qmtest::TempDir dir;
  EXPECT_TRUE(platform::createDirectories(dir.path() + "a/b/c"));
  EXPECT_TRUE(platform::directoryExists(dir.path() + "a/b/c"));
  EXPECT_TRUE(platform::createDirectories(dir.path() + "a/b/c/"));  // already there
  qmtest::writeFile(dir.file("file"), "x");
  EXPECT_FALSE(platform::createDirectories(dir.path() + "file/sub"));
  EXPECT_TRUE(platform::fileExists(dir.file("file")));
  EXPECT_FALSE(platform::fileExists(dir.path() + "a"));
}

TEST(Locale, LocaleNamesToLanguageIds) {
  // The ids are Windows language ids: the low ten bits name the language and the bits above them
  // the regional variant. es_ES gives 0x0C0A = (3 << 10) + 0x0A and es_MX 0x080A = (2 << 10) +
  // 0x0A. C and POSIX give US English, while the unknown xx_YY gives 0x1000.
  const struct {
    const char* locale;
    std::uint16_t id;
  } cases[] = {
      {"ja_JP.UTF-8", 0x0411}, {"es_MX", 0x080A},       {"es_ES.UTF-8", 0x0C0A},
      {"zh_TW.UTF-8", 0x0404}, {"zh_CN", 0x0804},       {"zh_HK", 0x0C04},
      {"zh", 0x0804},          {"pt_BR", 0x0416},       {"pt_PT", 0x0816},
      {"de_AT.UTF-8", 0x0C07}, {"fr_CA", 0x0C0C},       {"en_CA", 0x1009},
      {"en_IN", 0x0409},       {"sr_RS@latin", 0x081A}, {"sr_RS", 0x0C1A},
      {"pl_PL.UTF-8", 0x0415}, {"C", 0x0409},           {"POSIX", 0x0409},
      {"C.UTF-8", 0x0409},     {"xx_YY", 0x1000},       {"ar_EG.UTF-8", 0x0C01},
      {"hi_IN", 0x0439},       {"ko_KR.eucKR", 0x0412}, {"nl_BE", 0x0813},
      {"ga_IE.UTF-8", 0x1000}, {"ga", 0x1000},          {"", 0x0409},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::languageIdForLocale(c.locale), c.id) << c.locale;
}

TEST(Locale, EnvironmentOrder) {
  qmtest::ScopedEnv all("LC_ALL", std::nullopt);
  qmtest::ScopedEnv messages("LC_MESSAGES", "de_DE.UTF-8");
  qmtest::ScopedEnv lang("LANG", "ja_JP.UTF-8");
  EXPECT_EQ(platform::userDefaultUiLanguage(), 0x0407);
  // A second guard on LC_ALL covers the first one; with all three variables set, LC_ALL beats
  // LC_MESSAGES, which has just beaten LANG.
  qmtest::ScopedEnv all2("LC_ALL", "fr_FR.UTF-8");
  EXPECT_EQ(platform::userDefaultUiLanguage(), 0x040C);
}

TEST(Tick, MonotonicMilliseconds) {
  const std::uint64_t before = platform::tickCount64();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::uint64_t elapsed = platform::tickCount64() - before;
  // sleep_for does not sleep less than asked, so 20 is a firm lower bound; an upper one would fail
  // on a busy machine.
  EXPECT_GE(elapsed, 20u);
  EXPECT_EQ(static_cast<std::uint32_t>(platform::tickCount64()) - platform::tickCount(), 0u);
}

TEST(FileVersion, OwnProgramCarriesTheBuildVersionOthersNone) {
  const auto own = platform::readFileVersion(platform::ownProgramPath());
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ((*own)[0], 2u);
  EXPECT_EQ((*own)[1], 5u);

  qmtest::TempDir dir;
  qmtest::writeFile(dir.file("text"), "not an ELF file");
  // The literal is split because E is a hex digit and would be read as part of the \x7f escape.
  // The seven bytes look like the start of an ELF header; the 0xFF bytes after them make its
  // offsets and counts as large as they can be, and the reader must still just answer "no
  // version".
  qmtest::writeFile(dir.file("elf-junk"), std::string("\x7f"
                                                      "ELF\x02\x01\x01",
                                                      7) +
                                              std::string(100, '\xff'));
  EXPECT_FALSE(platform::readFileVersion(dir.file("text")));
  EXPECT_FALSE(platform::readFileVersion(dir.file("elf-junk")));
  EXPECT_FALSE(platform::readFileVersion(dir.file("missing")));
  EXPECT_FALSE(platform::readFileVersion("/bin/true"));  // an ELF program without our note
}

TEST(OsInfo, DisplayNameFromOsRelease) {
  qmtest::TempDir dir;
  qmtest::writeFile(dir.file("os-release"),
                    "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  // PRETTY_NAME wins over NAME and loses its quotes; the next file has NAME alone.
  EXPECT_EQ(platform::osDisplayName(dir.file("os-release")), "Debian GNU/Linux 12 (bookworm)");
  qmtest::writeFile(dir.file("name-only"), "NAME=Plain\n");
  EXPECT_EQ(platform::osDisplayName(dir.file("name-only")), "Plain");
  EXPECT_EQ(platform::osDisplayName(dir.file("missing")), "");
  EXPECT_FALSE(platform::osDisplayName().empty());
}

}  // namespace
