// A drop-down list. The closed combo shows the selected item's text; a click
// opens the list over the window (below the combo, or above it when there is
// no room), where the mouse, the wheel and the arrow keys move the highlight.
// A changed selection sends "itemselect" (wParam new index, lParam old).
// Threads: GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "uikit/controls/ListItem.h"
#include "uikit/core/Control.h"
#include "uikit/core/StateImages.h"

namespace uikit {

class Combo : public Control {
 public:
  Combo();
  ~Combo() override;

  ListItem* addItem(std::unique_ptr<ListItem> item);
  int itemCount() const { return static_cast<int>(items_.size()); }
  ListItem* itemAt(int index) const;
  int selectedIndex() const { return selected_; }
  // Selects an item (hidden ones too, as code may); false when out of range.
  bool selectItem(int index, bool notifyChange = true);
  bool isOpen() const { return open_; }
  void setOpen(bool open);
  int highlighted() const { return highlight_; }
  // Top-left of the item's row in the open list, for clicks by the driver.
  Rect itemRect(int index) const;

  bool setAttribute(std::string_view name, std::string_view value) override;
  Control* findByName(std::string_view name) override;
  void forEach(const std::function<void(Control&)>& fn) override;
  void attach(WindowCore* window, Control* parent) override;
  bool focusable() const override { return keyboard_ && isEnabledInTree() && isShowing(); }
  bool interactive() const override { return true; }
  void onMouseEnter() override;
  void onMouseLeave() override;
  void onMouseDown(int x, int y) override;
  void onMouseMove(int x, int y) override;
  void onMouseUp(int x, int y) override;
  bool onWheel(int delta, bool horizontal) override;
  bool onKey(const KeyEvent& ev) override;
  void onOverlayClosed() override;
  Rect overlayRect() const override;
  void paintOverlay(cairo_t* cr) override;
  const std::string& selectedText() const;
  std::string tooltipAt(int x, int y) const override;

 protected:
  void paintStatusImage(cairo_t* cr) override;
  void paintText(cairo_t* cr) override;

 private:
  int itemHeight(const ListItem& item) const;
  int itemAtPoint(int x, int y) const;
  int stepVisible(int from, int step) const;
  void scrollToHighlight();
  // Moves the highlight of the open list; readers hear where it went.
  void setHighlight(int index);
  // Readers hear that the list opened or closed, and which items show.
  void openChanged();

  std::vector<std::unique_ptr<ListItem>> items_;
  StateImages images_;
  Size dropSize_{0, 150};
  int itemHeight_ = 24;
  int itemFont_ = -1;
  Color itemTextColor_ = 0;
  Color itemHotBk_ = 0xFFE9F5FFu;
  Color itemSelectedBk_ = 0xFFC1E3FFu;
  Color dropBk_ = 0xFFFFFFFFu;
  Color dropBorder_ = 0xFF8C8C8Cu;
  Rect itemTextPadding_{6, 0, 6, 0};
  int selected_ = -1;
  int highlight_ = -1;
  int listScroll_ = 0;
  bool open_ = false;
  bool hot_ = false;
  bool pressedInList_ = false;
};

}  // namespace uikit
