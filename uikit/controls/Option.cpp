/*
 * Adds a lasting selected state to a button and paints by it. A click runs activate, which hands
 * over to setSelected; there the repaint, the accessibility report, the clearing of the group and
 * the notification happen in that order. The "selected" attribute writes the field alone. Selected
 * images and text colour fall back to the button's own when not set.
 */
#include "uikit/controls/Option.h"

#include "uikit/core/AttrParse.h"
#include "uikit/core/WindowCore.h"

namespace uikit {

Option::Option(std::string typeName) : Button(std::move(typeName)) {}

bool Option::setAttribute(std::string_view rawName, std::string_view value) {
  const std::string n = attr::lower(rawName);
  if (n == "group")
    group_ = value;
  else if (n == "selected")
    selected_ = attr::parseBool(value);
  else if (n == "selectedtextcolor")
    attr::parseColor(value, selectedTextColor_);
  else if (n == "selectedbkcolor")
    attr::parseColor(value, selectedBkColor_);
  else
    return Button::setAttribute(rawName, value);
  return true;
}

void Option::setSelected(bool selected, bool notifyChange) {
  // A click on a group's already selected option ends here, so listeners get "click" but no
  // "selectchanged".
  if (selected == selected_) return;
  selected_ = selected;
  invalidate();
  if (window_) window_->accessChanged(*this, AccessChange::State);
  if (!group_.empty()) {
    if (!selected) return;  // only the newly selected member of a group reports
    if (window_ && window_->root()) {
      // Members are found by group name across the whole window. Their fields are written
      // directly, so they send nothing, and before the notification below, so a listener already
      // finds them cleared.
      window_->root()->forEach([&](Control& c) {
        auto* o = dynamic_cast<Option*>(&c);
        if (o && o != this && o->group_ == group_ && o->selected_) {
          o->selected_ = false;
          o->invalidate();
          window_->accessChanged(*o, AccessChange::State);
        }
      });
    }
  }
  if (notifyChange) notify("selectchanged");
}

void Option::activate() {
  // Sent before the change, so a listener that reads isSelected() sees the old state.
  notify("click");
  if (!group_.empty()) {
    setSelected(true);
  } else {
    setSelected(!selected_);
  }
}

std::string Option::currentImage() const {
  if (selected_) {
    std::string s = images_.chosen("selected", visualState());
    if (!s.empty()) return s;
  }
  return Button::currentImage();
}

void Option::paintStatusImage(cairo_t* cr) {
  if (!selected_ || !window_) {
    Button::paintStatusImage(cr);
    return;
  }
  if (selectedBkColor_ & 0xFF000000u) {
    Color c = selectedBkColor_;
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          ((c >> 24) & 0xFF) / 255.0);
    cairo_rectangle(cr, rect_.left, rect_.top, rect_.width(), rect_.height());
    cairo_fill(cr);
  }
  // When the selected set draws nothing, the plain set is used for the same visual state.
  if (!images_.draw(cr, window_->images(), "selected", visualState(), rect_)) {
    images_.draw(cr, window_->images(), "", visualState(), rect_);
  }
  if (!foreImage_.empty()) window_->images().draw(cr, foreImage_, rect_);
}

TextStyle Option::textStyle() const {
  TextStyle s = Button::textStyle();
  // A colour of 0 means none was set.
  if (selected_ && selectedTextColor_) s.color = selectedTextColor_;
  return s;
}

}  // namespace uikit
