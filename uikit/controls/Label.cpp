/*
 * Shows a text and keeps links_ in step with the {a} runs that Markup::parse finds in it. A new
 * text or window goes through updateLinks, which sets the number and texts of the parts, and then
 * placeLinks, which gives each its box; a new layout only places them. The mouse works on the text
 * itself through linkAt, and a completed click ends in activateLink. A part's index must equal its
 * position in links_.
 */
#include "uikit/controls/Label.h"

#include "uikit/core/AttrParse.h"
#include "uikit/core/Container.h"
#include "uikit/core/Markup.h"
#include "uikit/core/ScrollBar.h"
#include "uikit/core/WindowCore.h"

namespace uikit {

Label::Label(std::string typeName) : Control(std::move(typeName)) {
  if (typeName_ != "Label") {
    markup_ = true;
    wrap_ = true;
    valign_ = 0;
  }
  paragraphs_ = typeName_ == "RichEdit";
}

Label::~Label() {
  // The parts go while this is still a Label (they refer to it).
  links_.clear();
}

bool Label::setAttribute(std::string_view rawName, std::string_view value) {
  const std::string n = attr::lower(rawName);
  if (n == "readonly" || n == "links" || n == "rich" || n == "autovscroll" || n == "transparent") return true;
  if (n == "multiline" && typeName_ != "Label") {
    paragraphs_ = attr::parseBool(value);
    return true;
  }
  return Control::setAttribute(rawName, value);
}

void Label::setText(std::string text) {
  Control::setText(std::move(text));
  updateLinks();
}

void Label::layout(const Rect& rc) {
  // This comes first because placeLinks measures within the label's new rectangle.
  Control::layout(rc);
  placeLinks();
}

void Label::attach(WindowCore* window, Control* parent) {
  Control::attach(window, parent);
  for (auto& link : links_) link->attach(window, this);
  updateLinks();
}

void Label::forEach(const std::function<void(Control&)>& fn) {
  fn(*this);
  for (auto& link : links_) fn(*link);
}

// Surplus parts leave from the back and new ones join there, so indexes stay equal to positions.
// Going from three links to two destroys only part 2.
void Label::updateLinks() {
  std::size_t count = 0;
  if (markup_ && text_.find("{a") != std::string::npos) count = Markup::parse(text_).links.size();
  while (links_.size() > count) links_.pop_back();
  while (links_.size() < count) {
    links_.push_back(std::make_unique<TextLink>(*this, static_cast<int>(links_.size())));
    // Before the label is attached window_ is null; attach later passes the real window to these
    // parts.
    links_.back()->attach(window_, this);
  }
  if (count == 0) return;
  const MarkupText mt = Markup::parse(text_);
  for (std::size_t i = 0; i < count; ++i) {
    const MarkupLink& l = mt.links[i];
    links_[i]->setText(mt.text.substr(l.start, l.end - l.start));
  }
  placeLinks();
}

void Label::placeLinks() {
  if (links_.empty()) return;
  for (auto& link : links_) {
    // A link wrapped over two lines has a rectangle on each, and box grows to span both. Without a
    // window or a size there is nothing to measure, so the part gets the default box.
    Rect box;
    if (window_ && !rect_.empty()) {
      for (const Rect& r : TextPainter::linkRects(window_->fonts(), text_, textStyle(), textRect(), link->index()))
        box = box.united(r);
    }
    link->place(box);
  }
}

bool Label::focusable() const {
  // A rich edit is a text to read through; the keyboard scrolls it.
  return typeName_ == "RichEdit" && keyboard_ && isEnabledInTree() && isShowing();
}

bool Label::onKey(const KeyEvent& ev) {
  if (typeName_ != "RichEdit") return false;
  Container* scroller = nullptr;
  // Climbs to the nearest ancestor that has something to scroll; with none, the key is reported as
  // unhandled.
  for (Control* p = parent_; p && !scroller; p = p->parent()) {
    auto* c = dynamic_cast<Container*>(p);
    if (c && c->scrollRange() > 0) scroller = c;
  }
  if (!scroller) return false;
  // A page is nine tenths of the view, so some text stays in sight. A view 400 high with a step of
  // 8 gives 360 / 8 = 45 steps. The lower bound of 1 on line prevents a division by zero.
  const int page = std::max(1, scroller->viewRect().height() * 9 / 10);
  const int line = scroller->verticalScrollBar() ? std::max(1, scroller->verticalScrollBar()->lineSize()) : 8;
  // A line of the arrows is a few of the bar's steps: about a line of text.
  switch (ev.key) {
    case Key::Up:
      return scroller->scrollLines(-3);
    case Key::Down:
      return scroller->scrollLines(3);
    case Key::PageUp:
      return scroller->scrollLines(-page / line);
    case Key::PageDown:
      return scroller->scrollLines(page / line);
    case Key::Home:
      return scroller->scrollToEnd(false);
    case Key::End:
      return scroller->scrollToEnd(true);
    default:
      return false;
  }
}

TextStyle Label::textStyle() const {
  TextStyle s = Control::textStyle();
  // The hovered link reaches the painter through the style, which is why a change of hoverLink_
  // must repaint.
  s.hoverLink = hoverLink_;
  return s;
}

int Label::linkAt(int x, int y) const {
  if (!markup_ || !window_ || text_.find("{a") == std::string::npos) return -1;
  return TextPainter::linkAt(window_->fonts(), text_, textStyle(), textRect(), x, y);
}

void Label::onMouseMove(int x, int y) {
  int link = linkAt(x, y);
  if (link != hoverLink_) {
    hoverLink_ = link;
    invalidate();
  }
}

void Label::onMouseLeave() {
  if (hoverLink_ >= 0) {
    hoverLink_ = -1;
    invalidate();
  }
}

void Label::onMouseDown(int x, int y) {
  // A press beside the links stores -1, so its release activates nothing.
  pressedLink_ = linkAt(x, y);
  // The link clicked has the focus, as a button clicked has.
  if (pressedLink_ >= 0 && static_cast<std::size_t>(pressedLink_) < links_.size() && window_) {
    TextLink& link = *links_[static_cast<std::size_t>(pressedLink_)];
    if (link.focusable()) window_->setFocus(&link);
  }
}

void Label::onMouseUp(int x, int y) {
  const int link = linkAt(x, y);
  const int pressed = pressedLink_;
  // Cleared before the checks, so one press cannot serve two releases. Sliding off the link before
  // letting go cancels the click.
  pressedLink_ = -1;
  if (link < 0 || link != pressed || !isEnabledInTree()) return;
  activateLink(link);
}

void Label::activateLink(int index) {
  if (index < 0) return;
  MarkupText mt = Markup::parse(text_);
  // An index past the parsed links still sends "link", with an empty value.
  std::string value = static_cast<size_t>(index) < mt.links.size() ? mt.links[static_cast<size_t>(index)].value : "";
  notify("link", static_cast<std::uintptr_t>(index), 0, value);
}

}  // namespace uikit
