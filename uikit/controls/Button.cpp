#include "uikit/controls/Button.h"

#include "uikit/core/AttrParse.h"
#include "uikit/core/WindowCore.h"

namespace uikit {

Button::Button(std::string typeName) : Label(std::move(typeName)) {
  markup_ = false;
  wrap_ = false;
  align_ = 1;
  valign_ = 1;
}

bool Button::setAttribute(std::string_view rawName, std::string_view value) {
  const std::string n = attr::lower(rawName);
  if (images_.setAttribute(n, value)) return true;
  Color c = 0;
  if (n == "foreimage")
    foreImage_ = value;
  else if (n == "hottextcolor")
    attr::parseColor(value, hotTextColor_);
  else if (n == "pushedtextcolor")
    attr::parseColor(value, pushedTextColor_);
  else if (n == "hotbkcolor")
    attr::parseColor(value, hotBkColor_);
  else if (n == "pushedbkcolor")
    attr::parseColor(value, pushedBkColor_);
  else if (n == "focusedtextcolor" || n == "hotforeimage" || n == "pushedforeimage")
    (void)c;
  else
    return Label::setAttribute(rawName, value);
  return true;
}

StateImages::State Button::visualState() const {
  if (!isEnabledInTree()) return StateImages::kDisabled;
  // When onMouseLeave() clears hot_ during a press, the button looks normal, and it looks pushed
  // again once hot_ returns.
  if (pushed_ && hot_) return StateImages::kPushed;
  if (hot_) return StateImages::kHot;
  return StateImages::kNormal;
}

std::string Button::currentImage() const {
  return images_.chosen("", visualState());
}

void Button::onMouseEnter() {
  hot_ = true;
  invalidate();
}

void Button::onMouseLeave() {
  hot_ = false;
  invalidate();
}

void Button::onMouseDown(int, int) {
  pushed_ = true;
  invalidate();
}

void Button::onMouseUp(int x, int y) {
  const bool wasPushed = pushed_;
  pushed_ = false;
  invalidate();
  // pushed_ is already cleared here, so a click handler sees the button released.
  if (wasPushed && rect_.contains(x, y) && isEnabledInTree()) activate();
}

bool Button::onKey(const KeyEvent& ev) {
  if (ev.key == Key::Space || ev.key == Key::Enter) {
    if (isEnabledInTree()) activate();
    return true;
  }
  return false;
}

Rect Button::focusRect() const {
  if (!images_.empty() || !foreImage_.empty() || text_.empty() || !window_) return rect_;
  const Rect words = TextPainter::textBounds(window_->fonts(), text_, textStyle(), textRect());
  return words.empty() ? rect_ : words;
}

void Button::activate() {
  notify("click");
}

void Button::paintStatusImage(cairo_t* cr) {
  if (!window_) return;
  const auto state = visualState();
  Color bk = state == StateImages::kPushed ? pushedBkColor_ : state == StateImages::kHot ? hotBkColor_ : 0;
  // Colours are ARGB, and zero alpha means nothing to fill: 0x80FF0000 gives red 1.0 at about half
  // opacity.
  if (bk & 0xFF000000u) {
    cairo_set_source_rgba(cr, ((bk >> 16) & 0xFF) / 255.0, ((bk >> 8) & 0xFF) / 255.0, (bk & 0xFF) / 255.0,
                          ((bk >> 24) & 0xFF) / 255.0);
    cairo_rectangle(cr, rect_.left, rect_.top, rect_.width(), rect_.height());
    cairo_fill(cr);
  }
  images_.draw(cr, window_->images(), "", state, rect_);
  if (!foreImage_.empty()) window_->images().draw(cr, foreImage_, rect_);
}

TextStyle Button::textStyle() const {
  TextStyle s = Label::textStyle();
  const auto state = visualState();
  if (state == StateImages::kPushed && pushedTextColor_)
    s.color = pushedTextColor_;
  else if (state == StateImages::kHot && hotTextColor_)
    s.color = hotTextColor_;
  return s;
}

}  // namespace uikit
