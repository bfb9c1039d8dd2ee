/*
 * Keeps one control's attributes and rectangle, paints them with Cairo and reports changes to the
 * window the control is attached to. attach() supplies the window and parent pointers; until then
 * repaint, layout and notification requests do nothing. layout() stores the rectangle that
 * painting, hit testing and clipping read later, so geometry is only as fresh as the last layout.
 * Questions about the tree, such as visibility, enabled state and the part on screen, are answered
 * by walking the parent_ chain each time, with nothing cached.
 */
#include "uikit/core/Control.h"

#include <glib.h>

#include "uikit/core/AttrParse.h"
#include "uikit/core/WindowCore.h"

namespace uikit {
namespace {

// Splits 0xAARRGGBB into Cairo's 0..1 components: 0x80FF0000 becomes red 1.0, green 0, blue 0 and
// alpha about 0.5. The components are not premultiplied, as cairo_set_source_rgba expects.
void setSource(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                        ((c >> 24) & 0xFF) / 255.0);
}

// Elliptical corners are drawn as circles of radius rx in a space whose y axis is scaled by ry /
// rx. With rx 10, ry 5 and h 40, the scale is 0.5 and hh is 80, which scales back to 40.
void roundedPath(cairo_t* cr, double x, double y, double w, double h, double rx, double ry) {
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  // Without a new sub-path, the first arc would be joined by a line to any current point the
  // context already has.
  cairo_new_sub_path(cr);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, 1.0, ry / rx);
  const double hh = h * rx / ry;
  cairo_arc(cr, w - rx, rx, rx, -G_PI / 2, 0);
  cairo_arc(cr, w - rx, hh - rx, rx, 0, G_PI / 2);
  cairo_arc(cr, rx, hh - rx, rx, G_PI / 2, G_PI);
  cairo_arc(cr, rx, rx, rx, G_PI, 3 * G_PI / 2);
  // Restoring keeps the path but drops the scale, so a later stroke gets the same line width on
  // all sides.
  cairo_restore(cr);
  cairo_close_path(cr);
}

}  // namespace

Control::Control(std::string typeName) : typeName_(std::move(typeName)) {}

// Reports the removal before the window forgets the control. Subclass parts are already destroyed
// here, so virtual calls on this object reach Control's own versions.
Control::~Control() {
  if (window_) {
    window_->accessChanged(*this, AccessChange::Removed);
    window_->forget(this);
  }
}

void Control::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  invalidate();
  if (window_) window_->accessChanged(*this, AccessChange::Text);
}

void Control::setAccessibleName(std::string name) {
  if (name == accessName_) return;
  accessName_ = std::move(name);
  if (window_) window_->accessChanged(*this, AccessChange::Text);
}

void Control::setAccessibleDescription(std::string description) {
  if (description == accessDescription_) return;
  accessDescription_ = std::move(description);
  if (window_) window_->accessChanged(*this, AccessChange::Description);
}

void Control::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (window_) window_->accessChanged(*this, AccessChange::State);
}

// Starts from the window area and narrows it by the childClip() of one ancestor after another,
// stopping once nothing is left. In an 800 by 600 window, a control spanning y 590 to 620 is cut
// to 590 to 600 before the ancestors are applied.
Rect Control::shownRect() const {
  if (!window_ || !isVisibleInTree()) return {};
  const Size size = window_->size();
  Rect shown = rect_.intersected(Rect{0, 0, size.cx, size.cy});
  for (const Control* p = parent_; p && !shown.empty(); p = p->parent_) shown = shown.intersected(p->childClip());
  return shown;
}

bool Control::isShowing() const {
  return !shownRect().empty();
}

// borderRound_ holds corner diameters, which painting halves too: 12 by 8 gives a radius of 6.
double Control::focusRadius() const {
  return std::max(borderRound_.cx, borderRound_.cy) / 2.0;
}

bool Control::isVisibleInTree() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return true;
}

void Control::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // visible_ is already false when the window forgets the control, so a visibility check made from
  // there sees the new state.
  if (!visible && window_) window_->forget(this);
  needLayout();
  if (window_) window_->accessChanged(*this, AccessChange::State);
}

bool Control::isEnabledInTree() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->enabled_) return false;
  }
  return true;
}

void Control::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  invalidate();
  if (window_) window_->accessChanged(*this, AccessChange::State);
}

void Control::setFixedWidth(int w) {
  width_ = std::max(0, w);
  needLayout();
}

void Control::setFixedHeight(int h) {
  height_ = std::max(0, h);
  needLayout();
}

void Control::setBkImage(std::string image) {
  bkImage_ = std::move(image);
  invalidate();
}

// Only writes fields: nothing here repaints, asks for a layout or reports to accessibility, unlike
// the setters. A known name returns true even when its value is ignored; false means no branch
// handles the name.
bool Control::setAttribute(std::string_view rawName, std::string_view value) {
  const std::string n = attr::lower(rawName);
  // A colour that does not parse leaves the old one in place, yet the attribute still counts as
  // known.
  auto color = [&](Color& out) {
    Color c = 0;
    if (attr::parseColor(value, c)) out = c;
    return true;
  };
  if (n == "name")
    name_ = value;
  else if (n == "text")
    text_ = value;
  else if (n == "tooltip")
    tooltip_ = value;
  else if (n == "accessname")
    accessName_ = value;
  else if (n == "accessdescription")
    accessDescription_ = value;
  else if (n == "labelledby")
    labelledBy_ = value;
  else if (n == "accessrole")
    accessRole_ = attr::lower(value);
  else if (n == "userdata")
    userData_ = value;
  else if (n == "width")
    width_ = std::max(0, attr::parseInt(value));
  else if (n == "height")
    height_ = std::max(0, attr::parseInt(value));
  else if (n == "minwidth")
    minWidth_ = attr::parseInt(value);
  else if (n == "maxwidth")
    maxWidth_ = attr::parseInt(value);
  else if (n == "minheight")
    minHeight_ = attr::parseInt(value);
  else if (n == "maxheight")
    maxHeight_ = attr::parseInt(value);
  else if (n == "padding")
    padding_ = attr::parseRect(value);
  else if (n == "float")
    float_ = attr::parseBool(value);
  else if (n == "pos") {
    // float_ is read as it stands now, so order matters: float has to be applied before pos for
    // pos to leave width_ and height_ alone.
    pos_ = attr::parseRect(value);
    // Outside float, pos only fixes the size.
    if (!float_) {
      // A pos of 10,10,110,40 gives width 100 and height 30; a side that comes out zero or
      // negative keeps the earlier size.
      if (pos_.width() > 0) width_ = pos_.width();
      if (pos_.height() > 0) height_ = pos_.height();
    }
  } else if (n == "visible")
    visible_ = attr::parseBool(value);
  else if (n == "enabled")
    enabled_ = attr::parseBool(value);
  else if (n == "bkcolor")
    return color(bkColor_);
  else if (n == "bkimage")
    bkImage_ = value;
  else if (n == "bordercolor")
    return color(borderColor_);
  else if (n == "focusbordercolor")
    return color(focusBorderColor_);
  else if (n == "bordersize")
    borderSize_ = attr::parseRect(value);
  else if (n == "borderround")
    borderRound_ = attr::parseSize(value);
  else if (n == "font")
    font_ = attr::parseInt(value, -1);
  else if (n == "textcolor")
    return color(textColor_);
  else if (n == "disabledtextcolor")
    return color(disabledTextColor_);
  else if (n == "textpadding")
    textPadding_ = attr::parseRect(value);
  else if (n == "showhtml")
    markup_ = attr::parseBool(value);
  else if (n == "endellipsis")
    ellipsis_ = attr::parseBool(value);
  else if (n == "wordbreak" || n == "multiline")
    wrap_ = paragraphs_ = attr::parseBool(value);
  else if (n == "mouse")
    mouse_ = attr::parseBool(value);
  else if (n == "keyboard")
    keyboard_ = attr::parseBool(value);
  else if (n == "menu" || n == "cursor" || n == "bkcolor2" || n == "bkcolor3" || n == "autocalcwidth")
    return true;
  else if (n == "align" || n == "valign") {
    // Both attributes share one word list, so "right,bottom" in either sets both axes. Separators
    // become spaces to let splitPairs() yield single words; words not listed below change nothing.
    std::string words(value);
    for (char& ch : words) {
      if (ch == ',' || ch == '|') ch = ' ';
    }
    for (auto& [k, word] : attr::splitPairs(words)) {
      (void)k;
      std::string w = attr::lower(word);
      // A bare "center" means the horizontal axis below, so under valign it has to be renamed
      // first.
      if (n == "valign" && w == "center") w = "vcenter";
      if (w == "left")
        align_ = 0;
      else if (w == "center" || w == "centre")
        align_ = 1;
      else if (w == "right")
        align_ = 2;
      else if (w == "top")
        valign_ = 0;
      else if (w == "vcenter")
        valign_ = 1;
      else if (w == "bottom")
        valign_ = 2;
    }
  } else
    return false;
  return true;
}

// Layout runs inside paint: invalidating here would queue another frame.
// Whoever changes geometry asks for a layout, which invalidates the window.
void Control::layout(const Rect& rc) {
  rect_ = rc;
}

// The order is the stacking order: the border goes over background and text, and children go over
// the border. Subclasses change single steps through the virtual hooks, while the skip test and
// the save/restore pair stay common to them.
void Control::paint(cairo_t* cr, const Rect& dirty) {
  if (!visible_ || rect_.empty() || rect_.intersected(dirty).empty()) return;
  cairo_save(cr);
  paintBackground(cr);
  paintStatusImage(cr);
  paintText(cr);
  paintBorder(cr);
  paintChildren(cr, dirty);
  cairo_restore(cr);
}

void Control::paintBackground(cairo_t* cr) {
  // Only the alpha byte decides whether there is a fill: 0x00FFFFFF paints nothing, 0x80FFFFFF a
  // half-transparent white.
  if (bkColor_ & 0xFF000000u) {
    setSource(cr, bkColor_);
    roundedPath(cr, rect_.left, rect_.top, rect_.width(), rect_.height(), borderRound_.cx / 2.0, borderRound_.cy / 2.0);
    cairo_fill(cr);
  }
  if (!bkImage_.empty() && window_) window_->images().draw(cr, bkImage_, rect_);
}

TextStyle Control::textStyle() const {
  TextStyle s;
  s.font = font_;
  s.align = align_;
  s.valign = valign_;
  s.markup = markup_;
  s.wrap = wrap_;
  s.paragraphs = paragraphs_ && wrap_;
  s.ellipsis = ellipsis_;
  if (window_) {
    const WindowAttributes& a = window_->attributes();
    s.color = textColor_ ? textColor_ : a.defaultFontColor;
    // Runs after the normal colour is chosen so that it can replace it. A control under a disabled
    // ancestor gets the disabled colour too.
    if (!isEnabledInTree()) s.color = disabledTextColor_ ? disabledTextColor_ : a.disabledFontColor;
    s.linkColor = a.linkFontColor;
    s.linkHoverColor = a.linkHoverFontColor;
    s.language = window_->language();
  }
  return s;
}

void Control::paintText(cairo_t* cr) {
  if (text_.empty() || !window_) return;
  TextPainter::draw(cr, window_->fonts(), text_, textStyle(), textRect());
}

void Control::paintBorder(cairo_t* cr) {
  Color color = hasFocus() && focusBorderColor_ ? focusBorderColor_ : borderColor_;
  if (!(color & 0xFF000000u)) return;
  const Rect& b = borderSize_;
  if (b.left <= 0 && b.top <= 0 && b.right <= 0 && b.bottom <= 0) return;
  setSource(cr, color);
  // Only a border of equal width on all four sides can be stroked as one rounded line; other
  // borders are filled edge by edge with square corners.
  if (b.left == b.top && b.top == b.right && b.right == b.bottom && (borderRound_.cx > 0 || borderRound_.cy > 0)) {
    cairo_set_line_width(cr, b.left);
    // A stroke is centred on its path, so the path is inset by half the width. A border of 2 on a
    // rectangle from 0 to 100 runs along 1 and 99 and stays inside.
    roundedPath(cr, rect_.left + b.left / 2.0, rect_.top + b.left / 2.0, rect_.width() - b.left,
                rect_.height() - b.left, borderRound_.cx / 2.0, borderRound_.cy / 2.0);
    cairo_stroke(cr);
    return;
  }
  if (b.left > 0) cairo_rectangle(cr, rect_.left, rect_.top, b.left, rect_.height());
  if (b.top > 0) cairo_rectangle(cr, rect_.left, rect_.top, rect_.width(), b.top);
  if (b.right > 0) cairo_rectangle(cr, rect_.right - b.right, rect_.top, b.right, rect_.height());
  if (b.bottom > 0) cairo_rectangle(cr, rect_.left, rect_.bottom - b.bottom, rect_.width(), b.bottom);
  // One fill for all edges: where they overlap in the corners, a translucent colour is applied
  // once, not twice.
  cairo_fill(cr);
}

Control* Control::findAt(int x, int y) {
  if (!visible_ || !rect_.contains(x, y) || !mouse_) return nullptr;
  return this;
}

Control* Control::findByName(std::string_view name) {
  return name_ == name ? this : nullptr;
}

void Control::forEach(const std::function<void(Control&)>& fn) {
  fn(*this);
}

// Both pointers are non-owning. The window has to outlive the attachment, since the destructor
// calls into it.
void Control::attach(WindowCore* window, Control* parent) {
  window_ = window;
  parent_ = parent;
}

// An unhandled wheel turn climbs the parent chain until an override takes it; at the root it
// counts as unhandled.
bool Control::onWheel(int delta, bool horizontal) {
  return parent_ ? parent_->onWheel(delta, horizontal) : false;
}

bool Control::hasFocus() const {
  return window_ && window_->focus() == this;
}

void Control::invalidate() {
  // An empty rectangle, as before the first layout, has nothing to repaint.
  if (window_ && !rect_.empty()) window_->invalidate(rect_);
}

void Control::needLayout() {
  if (window_) window_->needLayout();
}

void Control::notify(const std::string& type, std::uintptr_t wParam, std::intptr_t lParam, std::string value) {
  if (window_) window_->notify(Notification{type, this, wParam, lParam, std::move(value)});
}

}  // namespace uikit
