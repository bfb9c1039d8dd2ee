#include "TerminalLine.h"

#include <glib.h>

#include <algorithm>

namespace terminal {
namespace {

struct Step {
  std::size_t bytes;  // length of the character in the text
  int columns;
};

// The character at the start of `text` (never empty) and its columns. GLib's
// Unicode tables are the terminal's: wide and full-width characters take
// two columns, marks and zero-width characters none.
Step stepAt(std::string_view text) {
  const gunichar c = g_utf8_get_char_validated(text.data(), static_cast<gssize>(text.size()));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return {1, 1};
  const auto bytes =
      static_cast<std::size_t>(static_cast<unsigned char>(g_utf8_skip[static_cast<unsigned char>(text[0])]));
  if (g_unichar_iszerowidth(c)) return {bytes, 0};
  return {bytes, g_unichar_iswide(c) ? 2 : 1};
}

std::string barText(int percent, int inner) {
  const int filled = std::clamp(percent, 0, 100) * inner / 100;
  return "[" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(inner - filled), '-') + "] ";
}

}  // namespace

int displayColumns(std::string_view text) {
  int columns = 0;
  while (!text.empty()) {
    const Step step = stepAt(text);
    columns += step.columns;
    text.remove_prefix(std::min(step.bytes, text.size()));
  }
  return columns;
}

std::string fitColumns(std::string_view text, int columns) {
  std::size_t taken = 0;
  int used = 0;
  while (taken < text.size()) {
    const Step step = stepAt(text.substr(taken));
    if (used + step.columns > columns) break;
    used += step.columns;
    taken += std::min(step.bytes, text.size() - taken);
  }
  return std::string(text.substr(0, taken));
}

std::string progressLine(int percent, std::string_view label, const std::vector<std::string>& extras, int width) {
  // The last column stays free: writing into it leaves the cursor waiting
  // to wrap, and some terminals wrap at once.
  const int room = std::max(0, width - 1);
  constexpr int kBarFrame = 3;  // "[", "] "
  for (std::size_t kept = extras.size() + 1; kept-- > 0;) {
    std::string tail(label);
    for (std::size_t i = 0; i < kept; ++i) tail += "  " + extras[i];
    const int spare = room - displayColumns(tail) - kBarFrame;
    if (spare >= kNarrowestBar) return barText(percent, std::min(spare, kWidestBar)) + tail;
  }
  return fitColumns(label, room);
}

}  // namespace terminal
