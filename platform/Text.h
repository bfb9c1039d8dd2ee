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

// Valid UTF-8 with every control character (C0, DEL, C1) written as a
// visible escape ("\x1b", "\u009b"): text from outside can then neither
// drive a terminal nor split a log line.
std::string printableText(std::string_view text);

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

}  // namespace platform
