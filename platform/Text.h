// Text helpers shared by every subsystem. Text is UTF-8 in std::string
// everywhere; anything that came from outside is made valid UTF-8 before it
// reaches a log line, a file name or the registry store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Returns the text with every invalid UTF-8 sequence replaced by U+FFFD.
// Valid text comes back unchanged.
std::string toValidUtf8(std::string_view text);

bool isValidUtf8(std::string_view text);

// Valid UTF-8 with every control character (C0, DEL, C1) and every format
// character (below) written as a visible escape ("\x1b", "\u009b",
// "\u202e", "\U000e0041"): text from outside can then neither drive a
// terminal, nor split a log line, nor reorder or hide what is shown around it.
std::string printableText(std::string_view text);

// Unicode's format characters (general category Cf: the bidirectional
// overrides, embeddings and isolates such as U+202E and U+2067, zero-width
// characters, the byte order mark, tags) and the line and paragraph
// separators U+2028 and U+2029. Invisible, yet they change how the text
// around them reads: "setup<U+202E>gnp.exe" shows as "setupexe.png".
bool isFormatCharacter(char32_t c);

// Valid UTF-8 with every control character (C0, DEL, C1) and every format
// character replaced by `replacement` (for names made from outside text).
std::string replaceControlAndFormat(std::string_view text, std::string_view replacement);

// Length in UTF-16 code units, the unit Windows counts limits in. Invalid
// bytes count as one unit each.
std::size_t utf16Length(std::string_view text);

// The longest prefix of valid UTF-8 text that fits in maxUnits UTF-16 units,
// never cutting a character in half.
std::string truncateUtf16(std::string_view text, std::size_t maxUnits);

std::string asciiLower(std::string_view text);
bool iequalsAscii(std::string_view a, std::string_view b);
std::string_view trimBlanks(std::string_view text);

// The C library's decimal conversion without its undefined behaviour: leading
// white space, an optional sign, digits up to the first other character.
// No digits gives nullopt; a value beyond the type's range is clamped.
std::optional<std::int64_t> parseLeadingInt64(std::string_view text);

// As atoi: 0 when there is no number.
std::int32_t toInt32OrZero(std::string_view text);
std::int64_t toInt64OrZero(std::string_view text);

// printf's formatting into a text as long as it needs to be, never cut short;
// a format the C library cannot apply gives the empty text.
[[gnu::format(printf, 1, 2)]] std::string formatText(const char* format, ...);

}  // namespace platform
