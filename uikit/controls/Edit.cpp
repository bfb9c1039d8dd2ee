/*
 * Keeps one line of UTF-8 text and two byte offsets into it, caret_ and anchor_; the selection is
 * the span between them, empty when they are equal. Keys, typed text and the mouse move these
 * offsets, while edits change text_ directly and then call changed with a copy taken beforehand.
 * Both offsets must stay on character boundaries, which prevChar and nextChar see to. Painting
 * also settles scrollX_, which indexAt later needs to turn a click into an offset.
 */
#include "uikit/controls/Edit.h"

#include <pango/pangocairo.h>

#include "uikit/core/AttrParse.h"
#include "uikit/core/WindowCore.h"

namespace uikit {
namespace {

// In UTF-8 a byte of the form 10xxxxxx continues a character. Of the two bytes of é, C3 and A9,
// only A9 masks to 80.
bool isContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts characters by their first bytes, so "aé" gives 2 although it has three bytes. The length
// limit and the password dots go by this count, the caret by bytes.
std::size_t countChars(const std::string& s) {
  std::size_t n = 0;
  for (char c : s) n += isContinuation(c) ? 0 : 1;
  return n;
}

}  // namespace

Edit::Edit() : Control("Edit") {
  textPadding_ = Rect{4, 3, 4, 3};
  valign_ = 1;
}

bool Edit::setAttribute(std::string_view rawName, std::string_view value) {
  const std::string n = attr::lower(rawName);
  if (images_.setAttribute(n, value)) return true;
  // A negative limit becomes 0, which insertText takes as no limit.
  if (n == "maxchar")
    maxChars_ = std::max(0, attr::parseInt(value, 255));
  else if (n == "readonly")
    readOnly_ = attr::parseBool(value);
  else if (n == "password")
    password_ = attr::parseBool(value);
  else if (n == "nativebkcolor")
    attr::parseColor(value, nativeBk_);
  else if (n == "numberonly" || n == "passwordchar")
    return true;
  else if (n == "text") {
    setText(std::string(value));
    return true;
  } else
    return Control::setAttribute(rawName, value);
  return true;
}

void Edit::setText(std::string text) {
  Control::setText(std::move(text));
  // The old offsets could lie past the end of a shorter text or inside a character, so both move
  // to the new end.
  caret_ = anchor_ = text_.size();
}

std::string Edit::displayText() const {
  if (!password_) return text_;
  std::string dots;
  for (std::size_t i = 0; i < countChars(text_); ++i) dots += "\u25CF";
  return dots;
}

// Steps back over continuation bytes to a character's first byte. In "aé", offset 3 passes 2 and
// stops at 1; 0 stays 0.
std::size_t Edit::prevChar(std::size_t at) const {
  if (at == 0) return 0;
  --at;
  while (at > 0 && isContinuation(text_[at])) --at;
  return at;
}

std::size_t Edit::nextChar(std::size_t at) const {
  if (at >= text_.size()) return text_.size();
  ++at;
  while (at < text_.size() && isContinuation(text_[at])) ++at;
  return at;
}

// Lays the text out as paintText does, unwrapped and without markup, so that the offset matches
// what is on screen. In a password field each click gives the end of the text.
std::size_t Edit::indexAt(int x) const {
  if (!window_ || text_.empty() || password_) return password_ ? text_.size() : 0;
  TextStyle s = textStyle();
  s.wrap = false;
  s.markup = false;
  PangoLayout* layout = TextPainter::makeLayout(TextPainter::measureContext(), window_->fonts(), text_, s, -1);
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(layout, (x - textRect().left + scrollX_) * PANGO_SCALE, 0, &index, &trailing);
  g_object_unref(layout);
  std::size_t at = static_cast<std::size_t>(index);
  // Pango gives the start of the character hit, and in trailing how many characters to step over
  // when x is nearer its far edge. The right half of a leading é gives index 0 and trailing 1,
  // hence offset 2.
  for (int t = 0; t < trailing; ++t) at = nextChar(at);
  return std::min(at, text_.size());
}

void Edit::eraseSelection() {
  const std::size_t a = selectionStart(), b = selectionEnd();
  if (a == b) return;
  text_.erase(a, b - a);
  caret_ = anchor_ = a;
}

// The caller must copy the text before its edit. The notification comes last, when text and caret
// are settled, because a listener may act on them.
void Edit::changed(const std::string& before) {
  invalidate();
  if (window_ && text_ != before) window_->accessChanged(*this, AccessChange::Text);
  // Listeners act on "textchanged" (validate a path, recompute space): keys
  // that change nothing (Backspace at the start, a full field) stay quiet.
  if (text_ != before) notify("textchanged");
}

void Edit::insertText(const std::string& input) {
  if (readOnly_) return;
  const std::string before = text_;
  std::string clean;
  for (char c : input) {
    if (c != '\n' && c != '\r' && c != '\t') clean += c;  // one line only
  }
  // Erasing first frees the selected characters for the limit: with maxChars_ 5 and two letters of
  // "hello" selected, three remain and room is 2.
  eraseSelection();
  // Capping the count at maxChars_ keeps the unsigned subtraction from wrapping when the text is
  // already longer than the limit. With no limit the byte count serves, as a text never has more
  // characters than bytes.
  std::size_t room = maxChars_ > 0
                         ? static_cast<std::size_t>(maxChars_) - std::min<std::size_t>(countChars(text_), maxChars_)
                         : clean.size();
  // Cut at a character boundary within the room left.
  std::size_t bytes = 0, chars = 0;
  while (bytes < clean.size() && chars < room) {
    ++bytes;
    while (bytes < clean.size() && isContinuation(clean[bytes])) ++bytes;
    ++chars;
  }
  // With room for one character, "éa" gives bytes 2, so é goes in whole and a is dropped.
  text_.insert(caret_, clean, 0, bytes);
  caret_ += bytes;
  anchor_ = caret_;
  changed(before);
}

void Edit::onTextInput(const std::string& text) {
  insertText(text);
}

bool Edit::onKey(const KeyEvent& ev) {
  // With Shift held anchor_ stays put, so the selection stretches to the new caret; otherwise it
  // collapses there.
  auto move = [&](std::size_t to) {
    caret_ = to;
    if (!ev.shift) anchor_ = caret_;
    invalidate();
    return true;
  };
  // Ctrl with anything but these letters goes on to the key switch below, so Ctrl+Left moves as
  // Left does.
  if (ev.ctrl) {
    switch (ev.letter) {
      case 'a':
        anchor_ = 0;
        caret_ = text_.size();
        invalidate();
        return true;
      case 'c':
      case 'x':
        // Password text is not copied or cut. The key counts as handled even when nothing is
        // copied, and in a read-only field Ctrl+X only copies.
        if (selectionEnd() > selectionStart() && !password_ && window_ && window_->setClipboard) {
          window_->setClipboard(text_.substr(selectionStart(), selectionEnd() - selectionStart()));
          if (ev.letter == 'x' && !readOnly_) {
            const std::string before = text_;
            eraseSelection();
            changed(before);
          }
        }
        return true;
      case 'v':
        if (window_) window_->paste(this);
        return true;
      default:
        break;
    }
  }
  switch (ev.key) {
    case Key::Left:
      // Without Shift, a selection collapses to its edge instead of moving by a character: with 2
      // to 5 selected, Left goes to 2 and Right to 5.
      return move(!ev.shift && selectionEnd() > selectionStart() ? selectionStart() : prevChar(caret_));
    case Key::Right:
      return move(!ev.shift && selectionEnd() > selectionStart() ? selectionEnd() : nextChar(caret_));
    case Key::Home:
      return move(0);
    case Key::End:
      return move(text_.size());
    case Key::Backspace: {
      if (readOnly_) return true;
      const std::string before = text_;
      // With nothing selected, the character before the caret becomes the selection and is erased.
      // At offset 0 it stays empty, so nothing is removed.
      if (selectionEnd() == selectionStart()) anchor_ = prevChar(caret_);
      eraseSelection();
      changed(before);
      return true;
    }
    case Key::Delete: {
      if (readOnly_) return true;
      const std::string before = text_;
      if (selectionEnd() == selectionStart()) anchor_ = nextChar(caret_);
      eraseSelection();
      changed(before);
      return true;
    }
    case Key::Enter:
      notify("return");
      return true;
    default:
      return false;
  }
}

void Edit::onMouseEnter() {
  hot_ = true;
  invalidate();
}

void Edit::onMouseLeave() {
  hot_ = false;
  invalidate();
}

void Edit::onMouseDown(int x, int) {
  // The press fixes anchor_; moves until the release carry only caret_, which makes the selection.
  caret_ = anchor_ = indexAt(x);
  selecting_ = true;
  invalidate();
}

void Edit::onMouseMove(int x, int) {
  if (!selecting_) return;
  caret_ = indexAt(x);
  invalidate();
}

void Edit::onMouseUp(int, int) {
  selecting_ = false;
}

void Edit::paintStatusImage(cairo_t* cr) {
  if (!window_) return;
  // A colour with a zero top byte paints nothing; any other is painted fully opaque.
  if (nativeBk_ & 0xFF000000u) {
    Color c = nativeBk_;
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, 1.0);
    cairo_rectangle(cr, rect_.left, rect_.top, rect_.width(), rect_.height());
    cairo_fill(cr);
  }
  if (!isEnabledInTree())
    images_.draw(cr, window_->images(), "", StateImages::kDisabled, rect_);
  else
    images_.draw(cr, window_->images(), "", hot_ ? StateImages::kHot : StateImages::kNormal, rect_);
}

void Edit::paintText(cairo_t* cr) {
  if (!window_) return;
  const Rect box = textRect();
  TextStyle s = textStyle();
  s.wrap = false;
  s.markup = false;
  s.ellipsis = false;
  const std::string shown = displayText();
  PangoLayout* layout = TextPainter::makeLayout(cr, window_->fonts(), shown, s, -1);
  // Map byte offsets of the text to those of the shown (password) text.
  auto shownIndex = [&](std::size_t at) {
    // Each dot takes three bytes in UTF-8, so offset 3 in "aé", after two characters, becomes 6 in
    // the dots.
    return password_ ? static_cast<int>(countChars(text_.substr(0, at)) * 3) : static_cast<int>(at);
  };
  PangoRectangle strong;
  pango_layout_get_cursor_pos(layout, shownIndex(caret_), &strong, nullptr);
  const int caretX = strong.x / PANGO_SCALE;
  // Scrolls just far enough to show the caret. With a box 100 wide, scrollX_ 0 and caretX 130,
  // scrollX_ becomes 31 and the caret lands in the last column, 99.
  if (caretX - scrollX_ > box.width() - 1) scrollX_ = caretX - box.width() + 1;
  if (caretX - scrollX_ < 0) scrollX_ = caretX;
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  const int y = box.top + (box.height() - h) / 2;
  cairo_save(cr);
  cairo_rectangle(cr, box.left, box.top, box.width(), box.height());
  cairo_clip(cr);
  if (hasFocus() && selectionEnd() > selectionStart()) {
    PangoRectangle a, b;
    pango_layout_index_to_pos(layout, shownIndex(selectionStart()), &a);
    pango_layout_index_to_pos(layout, shownIndex(selectionEnd()), &b);
    cairo_set_source_rgba(cr, 0.2, 0.5, 0.9, 0.35);
    // In right-to-left text the selection's end can lie left of its start, so the edges are put in
    // order before the width is taken.
    const int x1 = std::min(a.x, b.x) / PANGO_SCALE, x2 = std::max(a.x, b.x) / PANGO_SCALE;
    cairo_rectangle(cr, box.left - scrollX_ + x1, y, x2 - x1, h);
    cairo_fill(cr);
  }
  Color c = s.color;
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, 1.0);
  cairo_move_to(cr, box.left - scrollX_, y);
  pango_cairo_show_layout(cr, layout);
  if (hasFocus() && !readOnly_) {
    // The text colour is still the cairo source, so the caret is drawn in it.
    cairo_rectangle(cr, box.left - scrollX_ + caretX, y, 1, h > 0 ? h : box.height());
    cairo_fill(cr);
  }
  cairo_restore(cr);
  g_object_unref(layout);
}

}  // namespace uikit
