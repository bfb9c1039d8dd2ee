// The state of one window's content, independent of any host: the control
// tree, fonts, images, window attributes, hot/pushed/focused controls, the open
// drop-down overlay, invalidation and notification. Hosts feed it input and
// ask it to paint; the frame (WindowFrame) receives its notifications.
//
// Threads: GUI thread only.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/core/Accessibility.h"
#include "uikit/core/FontTable.h"
#include "uikit/core/Geometry.h"
#include "uikit/core/ImageStore.h"
#include "uikit/core/Input.h"

namespace uikit {

class Control;
class SkinPackage;

// The hover hint on show: the `tooltip` of the control the mouse rests on.
struct TooltipState {
  bool shown = false;
  std::string text;
  Control* owner = nullptr;
  int x = 0;  // window pixels, just below the pointer
  int y = 0;
};

struct WindowAttributes {
  Size size{600, 400};
  Size minSize;
  Size maxSize;
  Rect sizeBox;
  Rect caption;
  Size roundCorner;
  bool transparent = false;
  Color bkColor = 0xFFFFFFFFu;
  Color defaultFontColor = 0xFF000000u;
  Color disabledFontColor = 0xFFA7A6AAu;
  Color linkFontColor = 0xFF0000FFu;
  Color linkHoverFontColor = 0xFFD3215Fu;
  // The keyboard focus mark: a line of this colour with a white edge
  // outside it, so it stands out on light and dark pages alike.
  Color focusColor = 0xFF1A1A1Au;
};

class WindowCore {
 public:
  explicit WindowCore(std::shared_ptr<const SkinPackage> package);
  ~WindowCore();
  WindowCore(const WindowCore&) = delete;
  WindowCore& operator=(const WindowCore&) = delete;

  FontTable& fonts() { return fonts_; }
  const FontTable& fonts() const { return fonts_; }
  ImageStore& images() { return images_; }
  WindowAttributes& attributes() { return attrs_; }
  const WindowAttributes& attributes() const { return attrs_; }
  const SkinPackage* package() const { return package_.get(); }
  void setPackage(std::shared_ptr<const SkinPackage> package);
  std::shared_ptr<const SkinPackage> sharedPackage() const { return package_; }

  void setRoot(std::unique_ptr<Control> root);
  Control* root() const { return root_.get(); }
  Control* findByName(std::string_view name) const;

  // The UI language (BCP 47, e.g. "ar", "zh-cn") for text shaping.
  void setLanguage(std::string language);
  const std::string& language() const { return language_; }

  // Geometry and painting.
  void resize(int width, int height);
  Size size() const { return size_; }
  void needLayout();
  void layoutIfNeeded();
  void paint(cairo_t* cr, const Rect& dirty);
  // The whole window painted into a new image `scale` times its size (the
  // caller destroys it).
  cairo_surface_t* paintImage(double scale = 1);
  void invalidate(const Rect& rc);
  std::function<void(const Rect&)> onInvalidate;  // set by the host
  std::function<void()> onPainted;                // after every paint (benchmarks)

  // Notifications go to the frame.
  std::function<void(const Notification&)> onNotify;
  void notify(const Notification& n);

  // Changes assistive technology should hear of (focus moves, texts,
  // states), told to the host; nothing happens while it is unset.
  std::function<void(Control&, AccessChange)> onAccessChange;
  void accessChanged(Control& c, AccessChange change) {
    if (onAccessChange) onAccessChange(c, change);
  }
  // Controls moved (a layout, a scroll): what shows may have changed.
  std::function<void()> onLaidOut;
  void laidOut() {
    if (onLaidOut) onLaidOut();
  }

  // Input from the host, in window pixels.
  void mouseMove(int x, int y);
  void mouseDown(int x, int y);
  void mouseUp(int x, int y);
  void mouseLeave();
  // delta > 0: away from the user (scroll up; left when horizontal).
  void wheel(int x, int y, int delta, bool horizontal = false);
  // Tab order, activation and the open drop-down; false when nobody took it
  // (the frame's key hook decides about the rest, e.g. Escape).
  bool key(const KeyEvent& ev);
  void textInput(const std::string& text);

  // The window's shape from `roundcorner` (cx, cy: the corner ellipse's
  // width and height, so "2,2" rounds with a radius of 1): the pixel rectangles
  // outside it, one per cut row and corner. Empty for square corners. Paint
  // leaves them transparent; the GTK host cuts them from the window.
  std::vector<Rect> cornerCuts() const { return cornerCuts(attrs_.roundCorner, size_); }
  static std::vector<Rect> cornerCuts(Size roundCorner, Size window);

  // True when (x, y) is in the caption area and no interactive control is there.
  bool isCaption(int x, int y) const;
  // Which resize border (0 none; else bit 1 left, 2 top, 4 right, 8 bottom).
  int sizeBorderAt(int x, int y) const;

  Control* focus() const { return focus_; }
  void setFocus(Control* c);
  // The keyboard focus mark around the focused control: kFocusGap pixels
  // away from its focus rectangle (so it never crosses its text), a
  // kFocusWidth line, then a one-pixel white edge. The whole area it
  // covers, in window pixels (empty when nothing shows the mark).
  static constexpr int kFocusGap = 2;
  static constexpr int kFocusWidth = 2;
  Rect focusMarkBounds() const;
  void moveFocus(bool backwards);
  Control* hot() const { return hot_; }
  Control* pushed() const { return pushed_; }
  // A control that draws over everything and takes input first (open list).
  void setOverlay(Control* owner);
  Control* overlay() const { return overlay_; }
  // A control is going away: forget it everywhere.
  void forget(Control* c);

  // Tooltips. When the mouse comes to rest on a control with a tooltip the
  // core asks the frame to call showTooltip() after tooltipDelay() ms; any
  // other mouse move to another control, a press, the wheel, a key or the
  // pointer leaving hides it. onTooltip tells the host (empty text: hide).
  const TooltipState& tooltip() const { return tooltip_; }
  unsigned tooltipDelay() const { return tooltipDelayMs_; }
  // Another delay (tests, windows that want faster hints).
  void setTooltipDelay(unsigned ms) { tooltipDelayMs_ = ms; }
  void showTooltip();
  void hideTooltip();

  std::function<void()> onTooltipPending;  // the frame starts its delay timer
  std::function<void(const std::string& text, int x, int y)> onTooltip;

  // Clipboard, provided by the host (headless keeps its own text). The text
  // asked for comes back through `done`, at once or later from the loop,
  // and not at all once the host window is gone.
  std::function<void(const std::string&)> setClipboard;
  std::function<void(std::function<void(const std::string&)> done)> requestClipboard;
  // Asks for the clipboard's text and types it into `target` when it comes,
  // unless the target has gone, been hidden or disabled meanwhile.
  void paste(Control* target);

 private:
  std::shared_ptr<const SkinPackage> package_;
  FontTable fonts_;
  ImageStore images_;
  WindowAttributes attrs_;
  std::unique_ptr<Control> root_;
  std::string language_;
  Size size_;
  bool layoutDirty_ = true;
  Control* hot_ = nullptr;
  Control* pushed_ = nullptr;
  Control* focus_ = nullptr;
  Control* overlay_ = nullptr;
  Control* pasteTarget_ = nullptr;
  std::string localClipboard_;
  TooltipState tooltip_;
  bool tooltipPending_ = false;
  Control* tipOwner_ = nullptr;  // the control and hint the pointer is over
  std::string tipText_;
  unsigned tooltipDelayMs_ = 500;
  int mouseX_ = 0;
  int mouseY_ = 0;

  // The rectangle the mark goes around and the one it may paint in.
  bool focusMarkPlace(Rect& around, Rect& clip) const;
  void paintFocusMark(cairo_t* cr);
};

}  // namespace uikit
