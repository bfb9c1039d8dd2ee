#include "uikit/core/FontTable.h"

#include "uikit/core/AttrParse.h"

namespace uikit {

FontTable::FontTable() = default;

FontTable::~FontTable() {
  for (auto& [index, desc] : descriptions_) pango_font_description_free(desc);
}

void FontTable::add(int id, const FontSpec& spec, bool isDefault) {
  int index = id >= 0 ? id : nextIndex_;
  nextIndex_ = index + 1;
  fonts_[index] = spec;
  if (isDefault || defaultIndex_ < 0) defaultIndex_ = index;
  for (auto& [i, desc] : descriptions_) pango_font_description_free(desc);
  descriptions_.clear();
}

const FontSpec& FontTable::spec(int index) const {
  auto it = fonts_.find(index);
  if (it != fonts_.end()) return it->second;
  it = fonts_.find(defaultIndex_);
  return it != fonts_.end() ? it->second : fallback_;
}

const PangoFontDescription* FontTable::description(int index) const {
  if (!has(index)) index = has(defaultIndex_) ? defaultIndex_ : -1;
  auto found = descriptions_.find(index);
  if (found != descriptions_.end()) return found->second;
  const FontSpec& s = spec(index);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, mapFace(s.face).c_str());
  pango_font_description_set_absolute_size(desc, s.size * PANGO_SCALE);
  pango_font_description_set_weight(desc, s.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, s.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  descriptions_[index] = desc;
  return desc;
}

std::string FontTable::mapFace(const std::string& face) {
  const std::string f = attr::lower(face);
  // Han, Kana and Hangul are left to fontconfig's per-language fallback: the
  // Pango language set for the UI picks the JP, SC, TC or KR shapes.
  if (f == "times new roman") return "Liberation Serif, Noto Serif, DejaVu Serif, serif";
  if (f == "batang" || f == "바탕") return "Noto Serif, serif";
  if (f == "tahoma" || f == "arial" || f == "segoe ui" || f == "microsoft yahei" || f == "微软雅黑" ||
      f == "meiryo ui" || f == "meiryo" || f.empty())
    return "Noto Sans, DejaVu Sans, sans-serif";
  return face + ", Noto Sans, sans-serif";
}

}  // namespace uikit

// fontconfig is not built with the sanitizers. It guards its name tables with
// atomics ThreadSanitizer cannot see (and Pango runs its set-up on a thread of
// its own), and it keeps pattern and font caches for the life of the process,
// which LeakSanitizer reports at exit. Kept here because every program that
// draws text links this file; weak, so a program may supply its own lists.
#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((weak)) const char* __tsan_default_suppressions() {
  // GLib, GIO and GTK are not instrumented either: their own worker threads
  // (GIO's pool starts one when a window is shown) synchronise in ways
  // ThreadSanitizer cannot see. Our code stays fully checked.
  return "called_from_lib:libfontconfig.so.1\n"
         "race:libglib-2.0.so.0\n"
         "race:libgio-2.0.so.0\n"
         "race:libgobject-2.0.so.0\n"
         "race:libgtk-3.so.0\n"
         "race:libgdk-3.so.0\n";
}
#endif
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so.1\n";
}
#endif
