#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/Text.h"

namespace {

TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},  // valid CJK kept
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},                                                                     // stray byte
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // surrogate
      {"end\xE6\x97", "end\xEF\xBF\xBD\xEF\xBF\xBD"},                            // cut at the end
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::toValidUtf8(c.in), c.out) << c.in;
    EXPECT_TRUE(platform::isValidUtf8(platform::toValidUtf8(c.in)));
  }
}

TEST(Utf8, PrintableTextEscapesEveryControlCharacter) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Brevio 1.0", "Brevio 1.0"},
      {"\xE6\x97\xA5 \xC2\xA0", "\xE6\x97\xA5 \xC2\xA0"},         // CJK and no-break space kept
      {"a\nb\r\tc", "a\\x0ab\\x0d\\x09c"},                        // no line can be split
      {"\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\\x07\\x1b[2J"},  // escapes and bell
      {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
      {"\xC2\x9B"
       "31m",
       "\\u009b31m"},                  // the one-character CSI
      {"bad\xFF", "bad\xEF\xBF\xBD"},  // and valid UTF-8
      // Format characters: bidirectional overrides and isolates, zero-width
      // characters, the line separator, tags (outside the basic plane).
      // NOLINTBEGIN(misc-misleading-bidirectional): written as escapes, for the code to meet them
      {"Brevio \xE2\x80\xAE"
       "gnp.exe",
       "Brevio \\u202egnp.exe"},
      {"setup1.0\xE2\x81\xA7.0.exe", "setup1.0\\u2067.0.exe"},
      // NOLINTEND(misc-misleading-bidirectional)
      {"a\xE2\x80\x8B\xE2\x80\x8F\xEF\xBB\xBF"
       "b",
       "a\\u200b\\u200f\\ufeffb"},
      {"line\xE2\x80\xA8two", "line\\u2028two"},
      {"tag\xF3\xA0\x81\x81", "tag\\U000e0041"},
      // Arabic and Hebrew letters themselves, and emoji, stay.
      {"\xD8\xA8\xD7\x90 \xF0\x9F\x98\x80", "\xD8\xA8\xD7\x90 \xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::printableText(c.in), c.out) << c.in;
  // Every format character of the table, at both ends of each range.
  for (const char32_t c : {0x00AD, 0x061C, 0x200B, 0x200F, 0x202A, 0x202E, 0x2066, 0x2069, 0xFEFF, 0xE007F}) {
    EXPECT_TRUE(platform::isFormatCharacter(c)) << std::hex << static_cast<unsigned>(c);
  }
  for (const char32_t c : {0x0041, 0x00A0, 0x05D0, 0x0627, 0x2010, 0x2065, 0xFFFD, 0x1F600}) {
    EXPECT_FALSE(platform::isFormatCharacter(c)) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(Utf8, Utf16LengthAndCut) {
  EXPECT_EQ(platform::utf16Length("abc"), 3u);
  EXPECT_EQ(platform::utf16Length("\xE6\x97\xA5"), 1u);      // one BMP character
  EXPECT_EQ(platform::utf16Length("\xF0\x9F\x8E\xAC"), 2u);  // a surrogate pair
  EXPECT_EQ(platform::truncateUtf16("ab\xF0\x9F\x8E\xAC"
                                    "c",
                                    3),
            "ab");  // the pair is not split
  EXPECT_EQ(platform::truncateUtf16("ab\xF0\x9F\x8E\xAC"
                                    "c",
                                    4),
            "ab\xF0\x9F\x8E\xAC");
  EXPECT_EQ(platform::truncateUtf16(std::string(300, 'x'), 259).size(), 259u);
}

TEST(DecimalConversion, BehavesLikeTheCLibraryWithoutItsUndefinedCases) {
  const struct {
    const char* text;
    std::int32_t asInt;
    bool isNumber;
  } cases[] = {
      {" 170a", 170, true},
      {"170", 170, true},
      {"-5", -5, true},
      {"+7", 7, true},
      {"\t\n 42", 42, true},
      {"", 0, false},
      {"abc", 0, false},
      {"- 5", 0, false},
      {"0x10", 0, true},
      {"  ", 0, false},
      {"99999999999999999999", std::numeric_limits<std::int32_t>::max(), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::toInt32OrZero(c.text), c.asInt) << c.text;
    EXPECT_EQ(platform::parseLeadingInt64(c.text).has_value(), c.isNumber) << c.text;
  }
  EXPECT_EQ(platform::parseLeadingInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(platform::parseLeadingInt64("-99999999999999999999"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(platform::toInt64OrZero("5368709120 bytes"), 5368709120LL);
}

// The fixed buffers it replaced cut long texts short; this one never does.
TEST(FormatText, AsPrintfAtAnyLength) {
  EXPECT_EQ(platform::formatText("%02lld:%02lld", 5LL, 7LL), "05:07");
  EXPECT_EQ(platform::formatText("0x%.4x_0x%.4x", 0x409, 0x409), "0x0409_0x0409");
  EXPECT_EQ(platform::formatText("%.1fMB/s", 2.34), "2.3MB/s");
  EXPECT_EQ(platform::formatText("%s", ""), "");
  const std::string longText(5000, 'x');
  EXPECT_EQ(platform::formatText("[%s]", longText.c_str()), "[" + longText + "]");
  // A rate no display would show still comes out whole: 303 characters of number, then the unit.
  EXPECT_EQ(platform::formatText("%.1fB/s", 1e300).size(), 306u);
}

TEST(AsciiHelpers, CaseAndBlanks) {
  // Bytes outside ASCII must come through unchanged, whatever the locale.
  EXPECT_EQ(platform::asciiLower("SoftWare\\ÄB"), "software\\Äb");
  EXPECT_TRUE(platform::iequalsAscii("SOFTWARE", "software"));
  EXPECT_FALSE(platform::iequalsAscii("SOFTWARE", "softwar"));
  EXPECT_EQ(platform::trimBlanks("  a b \r\n"), "a b");
}

}  // namespace
