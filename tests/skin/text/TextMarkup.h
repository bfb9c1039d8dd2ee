#pragma once
// The kit's inline text markup as the skin's texts use it: {f n}…{/f} font,
// {c #rrggbb}…{/c} colour, {a}…{/a} link, {u}…{/u} underline, {n} line break,
// {p}…{/p} paragraph. Also the printf conversions a template text carries,
// because the installer formats those texts with printf rules.

#include <string>
#include <vector>

namespace qm::skintest {

// A piece of visible text and the font it is drawn in (-1: the control's own).
struct MarkupSpan {
  size_t start;  // byte offsets into MarkupLayout::text
  size_t end;
  int font;
  bool underline;
};

struct MarkupLayout {
  std::string text;  // visible text, UTF-8, with '\n' where the markup breaks lines
  std::vector<MarkupSpan> spans;
};

class TextMarkup {
 public:
  // Every tag in order of appearance, exactly as written ("{f 1}", "{/c}").
  static std::vector<std::string> tags(const std::string& text);

  // How the tags nest, independent of the words between them: one entry per
  // closing tag without a matching opener ("stray /c"), per crossing
  // ("cross /f") and per opener left open ("open u"), sorted. Empty for a
  // well-formed text.
  static std::vector<std::string> balance(const std::string& text);

  // The printf conversions in order ("%.1f", "%%"); a '%' that starts no valid
  // conversion is reported as "%?" so a literal per cent sign shows up.
  static std::vector<std::string> printfConversions(const std::string& text);

  // Visible text with line breaks and font runs, for measuring. A paragraph
  // starts on a new line and is followed by one blank line, as the kit draws it.
  static MarkupLayout layout(const std::string& text);
};

}  // namespace qm::skintest
