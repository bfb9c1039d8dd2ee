#include "uikit/controls/Combo.h"

#include "uikit/core/AttrParse.h"
#include "uikit/core/WindowCore.h"

namespace uikit {
namespace {
void fill(cairo_t* cr, Color c, const Rect& r) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                        ((c >> 24) & 0xFF) / 255.0);
  cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
  cairo_fill(cr);
}
// selectedText() returns a reference, so the case without a selection needs a string that outlives
// the call.
const std::string kEmpty;
}  // namespace

Combo::Combo() : Control("Combo") {
  textPadding_ = Rect{6, 0, 28, 0};
}

Combo::~Combo() {
  // The window must not keep an overlay pointer to a destroyed combo. This comes before the items
  // are cleared because closing calls back into this object.
  if (open_ && window_) window_->setOverlay(nullptr);
  items_.clear();
}

ListItem* Combo::addItem(std::unique_ptr<ListItem> item) {
  // The raw pointer stays valid after the move: the vector owns the item through its unique_ptr,
  // and growing the vector does not move the item itself.
  ListItem* raw = item.get();
  items_.push_back(std::move(item));
  raw->attach(window_, this);
  // Sets the selection directly, without a notification; if several items are marked, the last one
  // added wins.
  if (raw->isSelectedAtBuild()) selected_ = static_cast<int>(items_.size()) - 1;
  invalidate();
  return raw;
}

ListItem* Combo::itemAt(int index) const {
  return index >= 0 && index < itemCount() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

const std::string& Combo::selectedText() const {
  ListItem* item = itemAt(selected_);
  return item ? item->text() : kEmpty;
}

bool Combo::selectItem(int index, bool notifyChange) {
  if (index < 0 || index >= itemCount()) return false;
  const int old = selected_;
  // Choosing the current item again succeeds, but sends no notification.
  if (index == old) return true;
  selected_ = index;
  highlight_ = index;
  invalidate();
  if (window_) {
    // The combo shows (and is named by) the new item; both items change state.
    if (ListItem* before = itemAt(old)) window_->accessChanged(*before, AccessChange::State);
    // selected_ already holds the new index here, so whoever reads the items' state in response
    // finds the new selection.
    window_->accessChanged(*items_[static_cast<std::size_t>(index)], AccessChange::State);
    window_->accessChanged(*this, AccessChange::Text);
  }
  if (notifyChange) notify("itemselect", static_cast<std::uintptr_t>(index), old);
  return true;
}

bool Combo::setAttribute(std::string_view rawName, std::string_view value) {
  const std::string n = attr::lower(rawName);
  if (images_.setAttribute(n, value)) return true;
  Color* color = nullptr;
  if (n == "dropboxsize")
    dropSize_ = attr::parseSize(value);
  else if (n == "itemheight")
    itemHeight_ = std::max(1, attr::parseInt(value, 24));
  else if (n == "itemfont")
    itemFont_ = attr::parseInt(value, -1);
  else if (n == "itemtextpadding")
    itemTextPadding_ = attr::parseRect(value);
  else if (n == "itemtextcolor")
    color = &itemTextColor_;
  else if (n == "itemhotbkcolor")
    color = &itemHotBk_;
  else if (n == "itemselectedbkcolor")
    color = &itemSelectedBk_;
  else if (n == "dropbkcolor" || n == "itembkcolor")
    color = &dropBk_;
  else if (n == "dropbordercolor")
    color = &dropBorder_;
  else if (n == "dropbox" || n == "itemalign" || n == "itemshowhtml" || n == "vscrollbar" || n == "textalign")
    return true;
  else
    return Control::setAttribute(rawName, value);
  if (color) attr::parseColor(value, *color);
  return true;
}

Control* Combo::findByName(std::string_view name) {
  if (name_ == name) return this;
  for (auto& i : items_) {
    if (i->name() == name) return i.get();
  }
  return nullptr;
}

void Combo::forEach(const std::function<void(Control&)>& fn) {
  fn(*this);
  for (auto& i : items_) fn(*i);
}

void Combo::attach(WindowCore* window, Control* parent) {
  Control::attach(window, parent);
  for (auto& i : items_) i->attach(window, this);
}

int Combo::itemHeight(const ListItem& item) const {
  return item.fixedHeight() > 0 ? item.fixedHeight() : itemHeight_;
}

Rect Combo::overlayRect() const {
  if (!open_) return {};
  int total = 0;
  for (auto& i : items_) {
    if (i->isVisible()) total += itemHeight(*i);
  }
  const int w = dropSize_.cx > 0 ? dropSize_.cx : rect_.width();
  const int h = std::min(total + 2, dropSize_.cy > 0 ? dropSize_.cy : total + 2);
  const int windowHeight = window_ ? window_->size().cy : rect_.bottom + h;
  int top = rect_.bottom;
  if (top + h > windowHeight && rect_.top - h >= 0)
    top = rect_.top - h;  // no room below: open upwards
  else if (top + h > windowHeight)
    top = std::max(0, windowHeight - h);
  return Rect{rect_.left, top, rect_.left + w, top + h};
}

std::string Combo::tooltipAt(int x, int y) const {
  if (open_ && overlayRect().contains(x, y)) {
    const int i = itemAtPoint(x, y);
    return i >= 0 ? items_[static_cast<size_t>(i)]->tooltip() : std::string();
  }
  return Control::tooltipAt(x, y);
}

Rect Combo::itemRect(int index) const {
  Rect box = overlayRect();
  // Rows start below the top border, moved up by the scroll offset, so a row's rectangle may lie
  // partly or wholly outside the box.
  int y = box.top + 1 - listScroll_;
  for (int i = 0; i < itemCount(); ++i) {
    const ListItem& item = *items_[static_cast<size_t>(i)];
    if (!item.isVisible()) continue;
    const int h = itemHeight(item);
    if (i == index) return Rect{box.left + 1, y, box.right - 1, y + h};
    y += h;
  }
  return {};
}

int Combo::itemAtPoint(int x, int y) const {
  const Rect box = overlayRect();
  // Scrolled-out rows still have rectangles, so a point outside the box is refused before they are
  // tested.
  if (!box.contains(x, y)) return -1;
  for (int i = 0; i < itemCount(); ++i) {
    if (items_[static_cast<size_t>(i)]->isVisible() && itemRect(i).contains(x, y)) return i;
  }
  return -1;
}

void Combo::setOpen(bool open) {
  if (open == open_ || !window_) return;
  if (open) {
    open_ = true;
    highlight_ = selected_;
    listScroll_ = 0;
    scrollToHighlight();
    window_->setOverlay(this);
    openChanged();
  } else if (window_->overlay() == this) {
    window_->setOverlay(nullptr);  // comes back through onOverlayClosed()
  } else {
    onOverlayClosed();
  }
  invalidate();
}

void Combo::onOverlayClosed() {
  const bool wasOpen = open_;
  open_ = false;
  pressedInList_ = false;
  invalidate();
  if (wasOpen) openChanged();
}

void Combo::openChanged() {
  if (!window_) return;
  window_->accessChanged(*this, AccessChange::State);
  for (auto& item : items_) window_->accessChanged(*item, AccessChange::State);
}

void Combo::setHighlight(int index) {
  if (index == highlight_) return;
  const int old = highlight_;
  highlight_ = index;
  if (!window_) return;
  window_->invalidate(overlayRect());
  if (ListItem* before = itemAt(old)) window_->accessChanged(*before, AccessChange::State);
  if (ListItem* now = itemAt(index)) window_->accessChanged(*now, AccessChange::State);
}

int Combo::stepVisible(int from, int step) const {
  // Hidden items are skipped; when no visible one lies in that direction, the starting index comes
  // back, so stepping stops at the ends instead of wrapping.
  for (int i = from + step; i >= 0 && i < itemCount(); i += step) {
    if (items_[static_cast<size_t>(i)]->isVisible()) return i;
  }
  return from;
}

void Combo::scrollToHighlight() {
  if (highlight_ < 0) return;
  const Rect box = overlayRect();
  Rect r = itemRect(highlight_);
  // Scrolls just far enough to bring the row inside the border. In a box from 100 to 200, the
  // fifth row of 24 spans 197 to 221, so the offset grows by 22.
  if (r.top < box.top + 1) listScroll_ -= box.top + 1 - r.top;
  if (r.bottom > box.bottom - 1) listScroll_ += r.bottom - (box.bottom - 1);
  listScroll_ = std::max(0, listScroll_);
}

void Combo::onMouseEnter() {
  hot_ = true;
  invalidate();
}

void Combo::onMouseLeave() {
  hot_ = false;
  invalidate();
}

void Combo::onMouseDown(int x, int y) {
  // Remembers where the press began, so the release that follows the opening press cannot pick an
  // item even if it lands on the list.
  pressedInList_ = open_ && overlayRect().contains(x, y);
  if (!pressedInList_ && rect_.contains(x, y) && isEnabledInTree()) setOpen(!open_);
}

void Combo::onMouseMove(int x, int y) {
  if (!open_) return;
  int i = itemAtPoint(x, y);
  if (i >= 0 && i != highlight_) setHighlight(i);
}

void Combo::onMouseUp(int x, int y) {
  if (!open_ || !pressedInList_) return;
  pressedInList_ = false;
  // The item is looked up before closing, as a closed list has no rows to hit. Closing comes
  // before selecting, so an "itemselect" handler finds the list shut.
  const int i = itemAtPoint(x, y);
  if (i < 0) return;
  setOpen(false);
  selectItem(i);
}

bool Combo::onWheel(int delta, bool horizontal) {
  if (open_ && !horizontal) {
    listScroll_ = std::max(0, listScroll_ - delta * itemHeight_);
    int total = 0;
    for (auto& it : items_) {
      if (it->isVisible()) total += itemHeight(*it);
    }
    listScroll_ = std::min(listScroll_, std::max(0, total + 2 - overlayRect().height()));
    window_->invalidate(overlayRect());
    openChanged();
    return true;
  }
  return Control::onWheel(delta, horizontal);
}

bool Combo::onKey(const KeyEvent& ev) {
  if (!isEnabledInTree()) return false;
  switch (ev.key) {
    case Key::Up:
    case Key::Down: {
      const int step = ev.key == Key::Up ? -1 : 1;
      if (open_) {
        const int next = stepVisible(highlight_ < 0 ? (step > 0 ? -1 : itemCount()) : highlight_, step);
        const int before = listScroll_;
        setHighlight(next);
        scrollToHighlight();
        window_->invalidate(overlayRect());
        // Items that scrolled in or out of the list show or no longer do.
        if (listScroll_ != before) openChanged();
      } else {
        selectItem(stepVisible(selected_, step));
      }
      return true;
    }
    case Key::Enter:
    case Key::Space:
      if (open_) {
        const int chosen = highlight_;
        setOpen(false);
        if (chosen >= 0) selectItem(chosen);
      } else {
        setOpen(true);
      }
      return true;
    case Key::Escape:
      if (!open_) return false;
      setOpen(false);
      return true;
    default:
      return false;
  }
}

void Combo::paintStatusImage(cairo_t* cr) {
  if (!window_) return;
  auto state = !isEnabledInTree() ? StateImages::kDisabled
               : open_            ? StateImages::kPushed
               : hot_             ? StateImages::kHot
                                  : StateImages::kNormal;
  images_.draw(cr, window_->images(), "", state, rect_);
}

void Combo::paintText(cairo_t* cr) {
  if (!window_) return;
  ListItem* item = itemAt(selected_);
  if (!item || item->text().empty()) return;
  TextStyle s = textStyle();
  s.ellipsis = true;
  TextPainter::draw(cr, window_->fonts(), item->text(), s, textRect());
}

void Combo::paintOverlay(cairo_t* cr) {
  if (!open_ || !window_) return;
  const Rect box = overlayRect();
  cairo_save(cr);
  fill(cr, dropBorder_, box);
  fill(cr, dropBk_, box.deflated(Rect{1, 1, 1, 1}));
  Rect inner = box.deflated(Rect{1, 1, 1, 1});
  cairo_rectangle(cr, inner.left, inner.top, inner.width(), inner.height());
  cairo_clip(cr);
  TextStyle s = textStyle();
  s.font = itemFont_ >= 0 ? itemFont_ : font_;
  s.align = 0;
  s.valign = 1;
  s.ellipsis = true;
  if (itemTextColor_) s.color = itemTextColor_;
  for (int i = 0; i < itemCount(); ++i) {
    const ListItem& item = *items_[static_cast<size_t>(i)];
    if (!item.isVisible()) continue;
    Rect r = itemRect(i);
    if (r.bottom < inner.top || r.top > inner.bottom) continue;
    if (i == highlight_)
      fill(cr, itemHotBk_, r);
    else if (i == selected_)
      fill(cr, itemSelectedBk_, r);
    TextPainter::draw(cr, window_->fonts(), item.text(), s, r.deflated(itemTextPadding_));
  }
  cairo_restore(cr);
}

}  // namespace uikit
