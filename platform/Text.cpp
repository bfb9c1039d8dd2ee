#include "platform/Text.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

namespace platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence starting at text[i], or 0 if invalid.
std::size_t validSequenceLength(std::string_view text, std::size_t i) {
  // The index must lie inside the text; callers check that before asking.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t need = 0;
  // These bounds apply to the second byte alone, where overlong forms, surrogates and values past
  // U+10FFFF can be told apart. Later bytes take the full 80..BF.
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // The last byte needed is at i + need. A sequence cut off by the end of the text is invalid, and
  // nothing past the end is read.
  if (i + need >= text.size()) return 0;
  const unsigned char second = byte(i + 1);
  if (second < lo || second > hi) return 0;
  for (std::size_t k = 2; k <= need; ++k) {
    const unsigned char c = byte(i + k);
    if (c < 0x80 || c > 0xBF) return 0;
  }
  return need + 1;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = validSequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string toValidUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = validSequenceLength(text, i);
    if (n == 0) {
      // Bad input is replaced byte by byte, so a cut-off "E2 82" gives two replacement characters.
      out += kReplacement;
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

namespace {

// The code point of the valid sequence of `length` bytes at text[i].
char32_t codePointAt(std::string_view text, std::size_t i, std::size_t length) {
  const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k])); };
  if (length == 1) return byte(0);
  static constexpr char32_t kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t c = byte(0) & kLeadMask[length];
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(k) & 0x3F);
  return c;
}

bool isControlCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

bool isFormatCharacter(char32_t c) {
  // General category Cf (Unicode 15), with U+2028 and U+2029 (Zl, Zp)
  // among them.
  static constexpr struct {
    char32_t first;
    char32_t last;
  } kRanges[] = {{0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
                 {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
                 {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
                 {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
                 {0xE0020, 0xE007F}};
  for (const auto& range : kRanges) {
    if (c < range.first) return false;
    if (c <= range.last) return true;
  }
  return false;
}

namespace {

// The text made valid UTF-8 with each control or format character replaced
// by what `shown` makes of it.
template <class Shown>
std::string withControlAndFormatShown(std::string_view text, Shown shown) {
  const std::string valid = toValidUtf8(text);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    const std::size_t n = validSequenceLength(valid, i);
    const char32_t c = codePointAt(valid, i, n);
    if (isControlCharacter(c) || isFormatCharacter(c)) {
      shown(c, out);
    } else {
      out.append(valid, i, n);
    }
    i += n;
  }
  return out;
}

}  // namespace

std::string printableText(std::string_view text) {
  // C1 controls are two bytes in UTF-8 (C2 80..C2 9F); some terminals take
  // U+009B as the start of an escape sequence.
  return withControlAndFormatShown(text, [](char32_t c, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    const int digits = c < 0x80 ? 2 : c <= 0xFFFF ? 4 : 8;
    out += c < 0x80 ? "\\x" : c <= 0xFFFF ? "\\u" : "\\U";
    for (int d = digits - 1; d >= 0; --d) out += kHex[(c >> (4 * d)) & 15];
  });
}

std::string replaceControlAndFormat(std::string_view text, std::string_view replacement) {
  return withControlAndFormatShown(text, [replacement](char32_t, std::string& out) { out += replacement; });
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = validSequenceLength(text, i);
    // Four-byte sequences lie above U+FFFF and take a surrogate pair. Counting a bad byte as one
    // matches what toValidUtf8 would put in its place.
    units += (n == 4) ? 2 : 1;
    i += (n == 0) ? 1 : n;
  }
  return units;
}

std::string truncateUtf16(std::string_view text, std::size_t maxUnits) {
  std::string valid = toValidUtf8(text);
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < valid.size()) {
    const std::size_t n = validSequenceLength(valid, i);
    const std::size_t add = (n == 4) ? 2 : 1;
    // With a limit of 2, "a" followed by an emoji keeps just "a", as the emoji would bring the
    // count to 3.
    if (units + add > maxUnits) break;
    units += add;
    i += n;
  }
  valid.resize(i);
  return valid;
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of multi-byte characters are outside this range, so valid UTF-8 stays valid.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool iequalsAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view trimBlanks(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  // The result points into the caller's text and must not outlive it.
  return text;
}

std::optional<std::int64_t> parseLeadingInt64(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  // Accumulate as a negative number so that INT64_MIN fits.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  bool clamped = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Tests whether the next step would pass the minimum before taking it. At -922337203685477580
    // a digit 8 still fits and gives INT64_MIN exactly; a digit 9 makes the bound
    // -922337203685477579 and clamps.
    if (!clamped && value < (kMin + digit) / 10) clamped = true;
    if (!clamped) value = value * 10 - digit;
  }
  if (clamped) return negative ? kMin : std::numeric_limits<std::int64_t>::max();
  if (negative) return value;
  // INT64_MIN has no positive counterpart, so "9223372036854775808" becomes the maximum instead of
  // overflowing in the negation.
  return value == kMin ? std::numeric_limits<std::int64_t>::max() : -value;
}

std::int32_t toInt32OrZero(std::string_view text) {
  const auto v = parseLeadingInt64(text);
  if (!v) return 0;
  if (*v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (*v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(*v);
}

std::int64_t toInt64OrZero(std::string_view text) {
  return parseLeadingInt64(text).value_or(0);
}

std::string formatText(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    // The terminating NUL lands on the string's own one.
    if (std::vsnprintf(text.data(), text.size() + 1, format, again) != length) text.clear();
  }
  va_end(again);
  return text;
}

}  // namespace platform
