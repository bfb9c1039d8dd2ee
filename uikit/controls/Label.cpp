#include "uikit/controls/Label.h"

#include "uikit/core/AttrParse.h"
#include "uikit/core/Markup.h"
#include "uikit/core/WindowCore.h"

namespace uikit {

Label::Label(std::string typeName) : Control(std::move(typeName)) {
  if (typeName_ != "Label") {
    markup_ = true;
    wrap_ = true;
    valign_ = 0;
  }
}

bool Label::setAttribute(std::string_view rawName, std::string_view value) {
  const std::string n = attr::lower(rawName);
  if (n == "readonly" || n == "links" || n == "rich" || n == "autovscroll" || n == "transparent") return true;
  if (n == "multiline" && typeName_ != "Label") return true;
  return Control::setAttribute(rawName, value);
}

TextStyle Label::textStyle() const {
  TextStyle s = Control::textStyle();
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
  pressedLink_ = linkAt(x, y);
}

void Label::onMouseUp(int x, int y) {
  const int link = linkAt(x, y);
  const int pressed = pressedLink_;
  pressedLink_ = -1;
  if (link < 0 || link != pressed || !isEnabledInTree()) return;
  MarkupText mt = Markup::parse(text_);
  std::string value = static_cast<size_t>(link) < mt.links.size() ? mt.links[static_cast<size_t>(link)].value : "";
  notify("link", static_cast<std::uintptr_t>(link), 0, value);
}

}  // namespace uikit
