// The terminal's progress line: display columns as a terminal counts them,
// and a line that fits every width, giving way in the stated order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TerminalLine.h"

namespace {

TEST(TerminalLine, CountsDisplayColumns) {
  const struct {
    const char* text;
    int columns;
  } cases[] = {
      {"", 0},
      {"Downloading 45%", 15},
      {"ダウンロード中", 14},     // katakana and kanji: two columns each
      {"正在下载 45%", 12},       // CJK ideographs
      {"다운로드 중", 11},        // Hangul syllables
      {"Ｆｕｌｌ", 8},            // full-width Latin
      {"e\xcc\x81t\xc3\xa9", 3},  // a combining accent takes no column
      {"हिंदी", 4},                // a Devanagari nasal mark combines, vowel signs take a column
      {"\xff\xfe"
       "ab",
       4},  // each invalid byte shows as one
  };
  for (const auto& c : cases) EXPECT_EQ(terminal::displayColumns(c.text), c.columns) << c.text;
}

TEST(TerminalLine, CutsAtCharacterBoundaries) {
  EXPECT_EQ(terminal::fitColumns("日本語", 3), "日");  // never half of a wide character
  EXPECT_EQ(terminal::fitColumns("日本語", 4), "日本");
  EXPECT_EQ(terminal::fitColumns("e\xcc\x81x", 1), "e\xcc\x81");  // the mark stays with its letter
  EXPECT_EQ(terminal::fitColumns("abc", 0), "");
  EXPECT_EQ(terminal::fitColumns("abc", 10), "abc");
}

TEST(TerminalLine, GivesWayInOrderBarThenExtrasThenBarThenLabel) {
  const std::vector<std::string> extras = {"1.2 MB/s", "00:12"};
  const std::string label = "Downloading 50%";
  // Wide: the whole bar and everything after it.
  EXPECT_EQ(terminal::progressLine(50, label, extras, 200),
            "[###############---------------] Downloading 50%  1.2 MB/s  00:12");
  // Narrower: the bar shrinks first, down to ten.
  EXPECT_EQ(terminal::progressLine(50, label, extras, 50), "[#######-------] Downloading 50%  1.2 MB/s  00:12");
  EXPECT_EQ(terminal::progressLine(50, label, extras, 46), "[#####-----] Downloading 50%  1.2 MB/s  00:12");
  // Then the remaining time goes, then the speed.
  EXPECT_EQ(terminal::progressLine(50, label, extras, 45), "[########--------] Downloading 50%  1.2 MB/s");
  EXPECT_EQ(terminal::progressLine(50, label, extras, 38), "[#########----------] Downloading 50%");
  EXPECT_EQ(terminal::progressLine(50, label, extras, 29), "[#####-----] Downloading 50%");
  // Then the bar, then the end of the label.
  EXPECT_EQ(terminal::progressLine(50, label, extras, 28), "Downloading 50%");
  EXPECT_EQ(terminal::progressLine(50, label, extras, 12), "Downloading");
  EXPECT_EQ(terminal::progressLine(50, label, extras, 0), "");
}

// Whatever the width and the language, the line leaves the last column free
// (no wrap), and the percentage survives every width a terminal is used at.
TEST(TerminalLine, NeverReachesTheLastColumn) {
  const std::string labels[] = {"Downloading 100%", "Wird heruntergeladen 100%", "ダウンロード中 100%",
                                "Installation läuft, bitte warten... 99% abgeschlossen.",
                                "最速のダウンロードサーバーを選択中"};
  const std::vector<std::string> extras = {"12.3 MB/s", "01:02:03"};
  for (const std::string& label : labels) {
    for (int width = 1; width <= 220; ++width) {
      const std::string line = terminal::progressLine(100, label, extras, width);
      ASSERT_LE(terminal::displayColumns(line), width - 1) << label << " at " << width << ": " << line;
      if (width >= 40 && label.find("100%") != std::string::npos) {
        EXPECT_NE(line.find("100%"), std::string::npos) << label << " at " << width;
      }
    }
  }
}

TEST(TerminalLine, BarFollowsThePercentage) {
  EXPECT_EQ(terminal::progressLine(0, "x", {}, 100), "[" + std::string(30, '-') + "] x");
  EXPECT_EQ(terminal::progressLine(100, "x", {}, 100), "[" + std::string(30, '#') + "] x");
  EXPECT_EQ(terminal::progressLine(150, "x", {}, 100), "[" + std::string(30, '#') + "] x");
  EXPECT_EQ(terminal::progressLine(-5, "x", {}, 100), "[" + std::string(30, '-') + "] x");
}

}  // namespace
