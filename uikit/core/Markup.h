// The inline text markup ({f n} {c #rrggbb} {a} {u} {b} {i} {n} {p}, see
// LAYOUT.md) turned into plain text plus styled runs over byte ranges.
// Pure; callable from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "uikit/core/Geometry.h"

namespace uikit {

struct MarkupRun {
  std::size_t start = 0;  // byte offsets into MarkupText::text
  std::size_t end = 0;
  int font = -1;    // -1: the control's font
  Color color = 0;  // 0: the control's colour
  bool underline = false;
  bool bold = false;
  bool italic = false;
  int link = -1;  // index into MarkupText::links
  // The colour was given inside the link ({a}{c #..}..{/c}{/a}): it wins over
  // the window's link colours. A colour around the link does not.
  bool linkOwnColor = false;
};

struct MarkupLink {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string value;
};

struct MarkupText {
  std::string text;
  std::vector<MarkupRun> runs;  // only ranges with some style; sorted, disjoint
  std::vector<MarkupLink> links;
};

class Markup {
 public:
  static MarkupText parse(std::string_view source);
};

}  // namespace uikit
