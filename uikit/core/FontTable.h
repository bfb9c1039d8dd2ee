// The window's font list (fonts by index, LAYOUT.md "Font") and the mapping of
// the Windows face names the skins use to fonts installed here.
//
// Threads: GUI thread (owned by a window's core); mapFace() is pure.
#pragma once

#include <pango/pango.h>

#include <map>
#include <string>

namespace uikit {

struct FontSpec {
  std::string face = "Tahoma";
  int size = 12;  // em height in pixels
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

class FontTable {
 public:
  FontTable();
  ~FontTable();
  FontTable(const FontTable&) = delete;
  FontTable& operator=(const FontTable&) = delete;

  // A font without id (id < 0) takes the index after the previous one.
  void add(int id, const FontSpec& spec, bool isDefault);
  bool has(int index) const { return fonts_.count(index) != 0; }
  // The spec for an index; the default font for a missing one.
  const FontSpec& spec(int index) const;
  // Owned by the table; valid until the next add().
  const PangoFontDescription* description(int index) const;
  int defaultIndex() const { return defaultIndex_; }

  // Family list for a face: Windows faces map to installed fonts; the list
  // ends in generic fallbacks so every script finds glyphs.
  static std::string mapFace(const std::string& face);

 private:
  std::map<int, FontSpec> fonts_;
  mutable std::map<int, PangoFontDescription*> descriptions_;
  int nextIndex_ = 0;
  int defaultIndex_ = -1;
  FontSpec fallback_;
};

}  // namespace uikit
