// The terminal's one progress line, fitted to the terminal's width: its
// width is counted in display columns (a CJK character takes two, a
// combining mark none), and the line is never as wide as the terminal, so
// the cursor never wraps and a redraw never leaves a stale line behind.
//
// Constant functions of their arguments; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace terminal {

// Display columns of UTF-8 text (invalid bytes count one column each, as
// the terminal shows a replacement for each).
int displayColumns(std::string_view text);

// The longest start of `text` that takes at most `columns` columns, cut at
// a character boundary.
std::string fitColumns(std::string_view text, int columns);

// The bar's widths: as wide as the line allows up to kWidestBar, never
// narrower than kNarrowestBar (below that it is left out).
inline constexpr int kWidestBar = 30;
inline constexpr int kNarrowestBar = 10;

// "[####------] label  extra1  extra2" for `percent` (0..100), at most
// `width` - 1 columns wide. What gives way when the terminal is narrow, in
// order: the bar shrinks to kNarrowestBar, the extras go from the last one,
// the bar goes, then the label is cut at its end.
std::string progressLine(int percent, std::string_view label, const std::vector<std::string>& extras, int width);

}  // namespace terminal
