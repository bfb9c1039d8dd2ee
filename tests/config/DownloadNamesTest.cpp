#include <gtest/gtest.h>

#include "config/DownloadNames.h"

namespace {

TEST(DownloadNames, FolderAndSetupFileFromTheAddress) {
  const struct {
    const char* url;
    const char* name;
    const char* version;
    const char* folder;
    const char* setup;
  } cases[] = {
      {"http://host/dir/x_y.exe", "Brevio", "1.0.0.0", "x_y", "x_y1.0.0.0.exe"},
      {"https://dl.host/a/setup.v2.exe?t=1", "Brevio", "2.0", "setup", "setup.v22.0.exe"},
      {"no-slash-address", "Brevio Video Editor", "1.0.0.0", "Brevio Video Editor", "no-slash-address1.0.0.0.exe"},
      {"http://host/noextension", "Brevio", "1", "Brevio", "noextension1.exe"},
      // Names that would leave the temporary folder become harmless components.
      {"http://host/../x.exe", "Brevio", "1.0", "x", "x1.0.exe"},
      {"http://host/..", "../../etc", "1.0", ".._.._etc", ".1.0.exe"},
      {"http://host/a", "..", "1", "download", "a1.exe"},
      {"http://host/.hidden.exe", "a/b", "1", "a_b", ".hidden1.exe"},
      {"http://host/x.exe", "Name", "1/../../y", "x", "x1_.._.._y.exe"},
      {"http://host/a\\b.exe", "N", "1", "a_b", "a_b1.exe"},
      // A version from the service with a right-to-left isolate in it.
      // NOLINTNEXTLINE(misc-misleading-bidirectional): written as an escape, for the code to meet it
      {"http://host/setup.exe", "N", "1.0\xE2\x81\xA7.0", "setup", "setup1.0_.0.exe"},
      {"", "", "", "download", ".exe"},
  };
  for (const auto& c : cases) {
    const DownloadNames names = makeDownloadNames(c.url, c.name, c.version);
    EXPECT_EQ(names.folderName, c.folder) << c.url;
    EXPECT_EQ(names.setupFileName, c.setup) << c.url;
    EXPECT_EQ(names.folderName.find('/'), std::string::npos);
    EXPECT_EQ(names.setupFileName.find('/'), std::string::npos);
  }
}

// The folder passed in already ends with a slash.
TEST(DownloadNames, PathsBelowTheTemporaryFolder) {
  const DownloadNames names = makeDownloadNames("http://h/x_y.exe", "N", "1.0.0.0");
  EXPECT_EQ(names.downloadFolder("/tmp/u/"), "/tmp/u/x_y/");
  EXPECT_EQ(names.setupFilePath("/tmp/u/"), "/tmp/u/x_y/x_y1.0.0.0.exe");
  EXPECT_EQ(names.logFilePath("/tmp/u/"), "/tmp/u/x_y/x_y1.0.0.0.exe.log");
}

TEST(DownloadNames, OutsideTextIsMadeSafe) {
  EXPECT_EQ(safePathComponent("bad\xff"
                              "name"),
            "bad\xEF\xBF\xBD"
            "name");
  EXPECT_EQ(safePathComponent("tab\there\n"), "tab_here_");
  // Format and C1 control characters are invisible in a listing, and an
  // override turns the end of the name around.
  // NOLINTBEGIN(misc-misleading-bidirectional): written as escapes, for the code to meet them
  EXPECT_EQ(safePathComponent("setup1.0\xE2\x81\xA7.0.exe"), "setup1.0_.0.exe");
  EXPECT_EQ(safePathComponent("Brevio Editor \xE2\x80\xAEgnp.exe"), "Brevio Editor _gnp.exe");
  // NOLINTEND(misc-misleading-bidirectional)
  EXPECT_EQ(safePathComponent("z\xE2\x80\x8Bw\xC2\x9Bj"), "z_w_j");
  EXPECT_EQ(safePathComponent("..."), "download");
  EXPECT_EQ(safePathComponent(std::string(300, 'a')).size(), 200u);
  // A long name is never cut inside a character.
  std::string cjk;
  for (int i = 0; i < 100; ++i) cjk += "\xE6\x97\xA5";
  const std::string cutCjk = safePathComponent(cjk);
  EXPECT_EQ(cutCjk.size(), 198u);
}

}  // namespace
