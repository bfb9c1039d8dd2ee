// The main window's rules as tables, and the product language written after
// an install into a private registry store.
#include <gtest/gtest.h>

#include <cmath>

#include "Common/MainWindowRules.h"
#include "Common/ProductLanguage.h"
#include "TestSupport.h"
#include "platform/Registry.h"

namespace {

using mainwnd::PanelRule;
using platform::registry::Root;

// The type 3 rows fit 10 + 80 * downloaded / total, so 50 of 100 gives 50 and 0 of 100 gives 10.
// The type 1 rows fit 90 * downloaded / total, so 50 of 100 gives 45. The share is held between 0
// and 1: 300 of 100 stops at 90, -20 of 100 at 0. A total of zero or less counts as nothing
// downloaded.
TEST(MainWindowRules, DownloadPercentageStaysInItsRange) {
  struct Case {
    std::int64_t downloaded, total;
    int type;
    float percent;
  } cases[] = {
      {50, 100, 3, 50.0F},
      {50, 100, 1, 45.0F},
      {0, 100, 3, 10.0F},
      {100, 100, 3, 90.0F},
      {100, 100, 2, 90.0F},
      {0, 0, 3, 10.0F},
      {10, 0, 1, 0.0F},
      {10, -4, 3, 10.0F},
      {300, 100, 3, 90.0F},
      {300, 100, 1, 90.0F},
      {-20, 100, 1, 0.0F},
      {INT64_MAX, INT64_MAX, 3, 90.0F},
      {INT64_MAX / 2, INT64_MAX, 1, 45.0F},
  };
  for (const Case& c : cases) {
    const float p = mainwnd::downloadPercentage(c.downloaded, c.total, c.type);
    EXPECT_TRUE(std::isfinite(p));
    // The tolerance absorbs rounding: INT64_MAX / 2 over INT64_MAX is just under one half. With
    // counts this large, multiplying as integers before dividing would overflow.
    EXPECT_NEAR(p, c.percent, 0.01) << c.downloaded << "/" << c.total << " type " << c.type;
  }
}

// The brand folder is appended with exactly one slash, whether or not the picked path ends in one.
// A path that already holds the brand name stays as it is, even as part of a longer name such as
// "Brevio Suite".
TEST(MainWindowRules, BrowsedFolderHoldsTheBrandFolder) {
  struct Case {
    const char* picked;
    const char* folder;
  } cases[] = {
      {"/", "/Brevio"},
      {"/mnt/data", "/mnt/data/Brevio"},
      {"/mnt/data/", "/mnt/data/Brevio"},
      {"/opt/Brevio Suite", "/opt/Brevio Suite"},
      {"/opt/brevio", "/opt/brevio/Brevio"},  // case-sensitive
  };
  for (const Case& c : cases) EXPECT_EQ(mainwnd::browsedFolder(c.picked, "Brevio"), c.folder) << c.picked;
}

TEST(MainWindowRules, PanelRuleRows) {
  // Each step: trigger, the item "set_layout" shows before it, then what
  // must happen.
  struct Step {
    PanelRule::Trigger trigger;
    // Fed in by hand, not carried over from the previous step's select, so a row can show an item
    // that changed outside the rule.
    int shown;
    bool event;
    int select;  // -1: none
    bool open;
  };
  const PanelRule::Trigger button = PanelRule::Trigger::SettingButton, licence = PanelRule::Trigger::LicenceLink,
                           settingLink = PanelRule::Trigger::SettingLink;
  const std::vector<std::vector<Step>> runs = {
      // The button twice: open on the settings, fold.
      {{button, 1, true, 1, true}, {button, 1, false, -1, false}},
      // The button opened it, but the licence shows: switch to settings.
      {{button, 1, true, 1, true}, {button, 0, true, 1, true}, {button, 1, false, -1, false}},
      // Settings, then the licence link: switch, stay open; the link again folds.
      {{button, 1, true, 1, true}, {licence, 1, false, 0, true}, {licence, 0, false, -1, false}},
      // The settings link acts as the licence link with item 1.
      {{settingLink, 1, false, 1, true}, {settingLink, 1, false, -1, false}, {settingLink, 0, false, 1, true}},
  };
  for (std::size_t r = 0; r < runs.size(); ++r) {
    // A fresh rule for each run, starting folded; within a run it remembers from step to step
    // whether the panel is open.
    PanelRule rule;
    for (std::size_t i = 0; i < runs[r].size(); ++i) {
      const Step& s = runs[r][i];
      const PanelRule::Action a = rule.step(s.trigger, s.shown);
      // Both numbers count from 0: "run 1 step 1" is the second step of the second run.
      SCOPED_TRACE("run " + std::to_string(r) + " step " + std::to_string(i));
      EXPECT_EQ(a.sendSettingEvent, s.event);
      // -1 stands for no selection, since 0 is a real item, the one the licence link selects.
      EXPECT_EQ(a.selectItem.value_or(-1), s.select);
      EXPECT_EQ(a.open, s.open);
    }
  }
  EXPECT_EQ(mainwnd::panelHeight(true, true), 360);
  EXPECT_EQ(mainwnd::panelHeight(true, false), 560);
  EXPECT_EQ(mainwnd::panelHeight(false, true), 560);
}

// An address that is set wins over the list. With none set, types 1 and 3 take the www entry and
// type 2 the dl entry. Type 4, or a list with only the cdn entry, gives an empty string.
TEST(MainWindowRules, AdviceAddressByDownloaderType) {
  const std::vector<std::string> urls = {"https://dl.example.com/a.exe", "https://www.example.com/b.exe",
                                         "https://cdn.example.com/c.exe"};
  EXPECT_EQ(mainwnd::adviceAddress("https://set.by/road", urls, 3), "https://set.by/road");
  EXPECT_EQ(mainwnd::adviceAddress("", urls, 3), "https://www.example.com/b.exe");
  EXPECT_EQ(mainwnd::adviceAddress("", urls, 1), "https://www.example.com/b.exe");
  EXPECT_EQ(mainwnd::adviceAddress("", urls, 2), "https://dl.example.com/a.exe");
  EXPECT_EQ(mainwnd::adviceAddress("", urls, 4), "");
  EXPECT_EQ(mainwnd::adviceAddress("", {"https://cdn.example.com/c.exe"}, 3), "");
}

TEST(MainWindowRules, SlideDotsAndTemplates) {
  // Dots count from 1 and wrap, as in index % count + 1: 2 of 3 gives dot 3, 2 of 2 goes back to
  // dot 1.
  EXPECT_EQ(mainwnd::dotForNextSlide(1, 3), 2);
  EXPECT_EQ(mainwnd::dotForNextSlide(2, 3), 3);
  EXPECT_EQ(mainwnd::dotForNextSlide(0, 3), 1);
  EXPECT_EQ(mainwnd::dotForNextSlide(1, 1), 1);
  EXPECT_EQ(mainwnd::dotForNextSlide(2, 2), 1);
  EXPECT_EQ(mainwnd::fillTextTemplate("Space required : %s", "2.3M"), "Space required : 2.3M");
  EXPECT_EQ(mainwnd::fillTextTemplate("Space required : 2.3M", "9M"), "Space required : 2.3M");
  // Only the first "%s" is filled and "%%" becomes "%"; the rest stays as text. Passed to printf
  // as a format, the same string would read arguments that were never given.
  EXPECT_EQ(mainwnd::fillTextTemplate("%s %s %d %n 100%%", "x"), "x %s %d %n 100%");
  EXPECT_TRUE(mainwnd::isBlankFolderText(""));
  EXPECT_TRUE(mainwnd::isBlankFolderText(" \t "));
  EXPECT_FALSE(mainwnd::isBlankFolderText(" /opt"));
}

// The downloader id decides the root, key and value name, and also how the language is spelled: 1
// is "English" for id 104 but "ja" for id 106. In the rows for id 106 the product name is part of
// the key.
TEST(ProductLanguage, WritesWhereEachProductReadsIt) {
  // One private store serves all rows, so keys made for one row are still there for the next. The
  // row with the 32-bit root comes last, or the other row for id 106 would find that root too.
  qmtest::IsolatedUserFolders folders;
  const std::string uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  struct Case {
    int downloaderId;
    const char* name;
    int language;
    bool wow;  // the 32-bit uninstall root exists too
    // The expected return value; 1 also in the row where both uninstall roots exist, where the
    // text is looked up under the 32-bit one.
    int written;
    Root root;
    std::string key;
    const char* value;
    const char* text;
  } cases[] = {
      {104, "Brevio", 1, false, 1, Root::CurrentUser, "Software\\Malvorne\\Reel Transmuter", "kCurrentLanguage",
       "English"},
      {104, "Brevio", 2, false, 1, Root::CurrentUser, "Software\\Malvorne\\Reel Transmuter", "kCurrentLanguage",
       "Chinese"},
      {113, "Brevio", 8, false, 1, Root::CurrentUser, "Software\\Quillmarsh\\Peltrix", "Lang", "en_US"},
      {115, "Brevio", 10, false, 1, Root::CurrentUser, "Software\\Quillmarsh\\Peltrix", "Lang", "zh_TW"},
      {106, "Brevio Video Editor", 1, false, 1, Root::LocalMachine, uninstall + "\\{Brevio Video Editor}_is1",
       "Inno Setup: Language", "ja"},
      {106, "Brevio Video Editor", 4, true, 1, Root::LocalMachine,
       "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Brevio Video Editor}_is1",
       "Inno Setup: Language", "de"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::registry::createKey(Root::LocalMachine, uninstall));
    if (c.wow) {
      ASSERT_TRUE(platform::registry::createKey(
          Root::LocalMachine, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
    }
    EXPECT_EQ(mainwnd::WriteProductLanguage(c.downloaderId, c.name, c.language), c.written) << c.downloaderId;
    // A missing value reads as "(none)", so the failure message shows that nothing was written
    // there.
    EXPECT_EQ(platform::registry::readString(c.root, c.key, c.value).value_or("(none)"), c.text) << c.key;
  }
}

// The name becomes part of a key path for id 106, where a backslash would start a new subkey.
// Names with a backslash or a control character, the empty name and ".." are refused with 0.
TEST(ProductLanguage, ANameFromTheServiceNeverReachesAnotherKey) {
  qmtest::IsolatedUserFolders folders;
  // The uninstall root must exist here; without it the call returns 0 for a good name as well, and
  // the loop would prove nothing.
  ASSERT_TRUE(
      platform::registry::createKey(Root::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
  for (const char* name : {"..\\..\\Run", "a\\b", "", "..", "x\x01y"}) {
    EXPECT_EQ(mainwnd::WriteProductLanguage(106, name, 0), 0) << name;
  }
  EXPECT_FALSE(platform::registry::keyExists(Root::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"));
  // "a\b" placed unchecked into "{name}_is1" would give "{a\b}_is1", leaving a key named "{a"
  // under the uninstall root.
  EXPECT_FALSE(
      platform::registry::keyExists(Root::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{a"));
}

// The store starts without the uninstall key, and a product name that is accepted above now gives
// 0.
TEST(ProductLanguage, NoUninstallRootWritesNothing) {
  qmtest::IsolatedUserFolders folders;
  EXPECT_EQ(mainwnd::WriteProductLanguage(106, "Brevio Video Editor", 0), 0);
}

}  // namespace
