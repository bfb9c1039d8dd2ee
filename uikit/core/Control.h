// A control of the tree: geometry, common attributes (LAYOUT.md "Attributes
// every control takes"), painting of background, border and text, and the
// input hooks subclasses override. Behaviour (state changes) lives in the
// input hooks; painting only reads state, so tests can check state alone.
//
// Threads: GUI thread only. Other threads post work to it (WindowFrame).
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "uikit/core/Geometry.h"
#include "uikit/core/Input.h"
#include "uikit/core/TextPainter.h"

namespace uikit {

class WindowCore;
class Container;

class Control {
 public:
  explicit Control(std::string typeName);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& typeName() const { return typeName_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& text() const { return text_; }
  virtual void setText(std::string text);
  const std::string& tooltip() const { return tooltip_; }
  // The hover hint at a window point (a list gives its items' hints).
  virtual std::string tooltipAt(int, int) const { return tooltip_; }
  const std::string& userData() const { return userData_; }
  // The text is markup ({b}..{/b}), not plain.
  bool isMarkup() const { return markup_; }

  // What a screen reader says for the control when its text or tooltip is
  // not the right name (an icon button, a dot): set by the code or by the
  // layout's `accessname`. `labelledby` names the control whose shown text
  // names this one (a check box by the text beside it). The description is
  // said after the name (a result the button leads on to).
  const std::string& accessibleName() const { return accessName_; }
  void setAccessibleName(std::string name);
  const std::string& labelledBy() const { return labelledBy_; }
  const std::string& accessibleDescription() const { return accessDescription_; }
  void setAccessibleDescription(std::string description);
  // The layout's `accessrole` ("link": a button that reads as a link).
  const std::string& accessRoleHint() const { return accessRole_; }
  // A reader hears "busy" while the control waits for something.
  bool isBusy() const { return busy_; }
  void setBusy(bool busy);

  bool isVisible() const { return visible_; }
  // Visible itself and every ancestor (a hidden tab page hides its subtree).
  bool isVisibleInTree() const;
  // Visible in the tree and at least partly on screen: inside the window and
  // inside the part of every ancestor that shows its children (a folded
  // panel below the window's edge, text scrolled out of view are not).
  // As laid out now.
  bool isShowing() const;
  // The part of the control on screen now (empty when not showing).
  Rect shownRect() const;
  // Where the children show: the rectangle they are clipped to.
  virtual Rect childClip() const { return rect_; }
  virtual void setVisible(bool visible);
  bool isEnabled() const { return enabled_; }
  // Enabled itself and every ancestor.
  bool isEnabledInTree() const;
  void setEnabled(bool enabled);

  // Layout attributes.
  int fixedWidth() const { return width_; }
  int fixedHeight() const { return height_; }
  void setFixedWidth(int w);
  void setFixedHeight(int h);
  const Rect& padding() const { return padding_; }
  bool isFloat() const { return float_; }
  const Rect& floatPos() const { return pos_; }
  int minWidth() const { return minWidth_; }
  int maxWidth() const { return maxWidth_; }
  int minHeight() const { return minHeight_; }
  int maxHeight() const { return maxHeight_; }

  // Appearance.
  void setBkImage(std::string image);
  const std::string& bkImage() const { return bkImage_; }
  Color textColor() const { return textColor_; }
  int font() const { return font_; }

  // Applies one attribute; false when the name is unknown to this control.
  virtual bool setAttribute(std::string_view name, std::string_view value);

  const Rect& rect() const { return rect_; }
  virtual void layout(const Rect& rc);
  void paint(cairo_t* cr, const Rect& dirty);
  // Deepest visible, enabled-or-not control under the point that takes the
  // mouse (mouse="false" passes through to the parent).
  virtual Control* findAt(int x, int y);
  virtual Control* findByName(std::string_view name);
  virtual void forEach(const std::function<void(Control&)>& fn);

  Control* parent() const { return parent_; }
  WindowCore* window() const { return window_; }
  virtual void attach(WindowCore* window, Control* parent);

  // Input; return true when handled. Coordinates are window pixels.
  virtual bool focusable() const { return false; }
  bool wantsKeyboard() const { return keyboard_; }
  // Typed text goes to it (an edit): the space bar types there instead of
  // pressing, and the input method sees its keys.
  virtual bool takesTextInput() const { return false; }
  // The rectangle the keyboard focus mark goes around, and the radius of
  // its corners (the control's `borderround`, so a pill gets a round mark).
  virtual Rect focusRect() const { return rect_; }
  virtual double focusRadius() const;
  virtual bool interactive() const { return false; }  // stops caption dragging
  virtual void onMouseEnter() {}
  virtual void onMouseLeave() {}
  virtual void onMouseDown(int, int) {}
  virtual void onMouseMove(int, int) {}
  virtual void onMouseUp(int, int) {}
  // delta > 0: towards the start (up, or left when horizontal).
  virtual bool onWheel(int delta, bool horizontal);
  virtual bool onKey(const KeyEvent&) { return false; }
  virtual void onTextInput(const std::string&) {}
  virtual void onFocus(bool) { invalidate(); }
  // The drop-down layer of an open list (see WindowCore::setOverlay).
  virtual Rect overlayRect() const { return {}; }
  virtual void paintOverlay(cairo_t*) {}
  // The window took the overlay away (a click outside it, another overlay);
  // the owner drops its open state here, whatever state it is in.
  virtual void onOverlayClosed() {}
  bool hasFocus() const;

  void invalidate();
  void needLayout();

 protected:
  virtual void paintBackground(cairo_t* cr);
  virtual void paintStatusImage(cairo_t*) {}
  virtual void paintText(cairo_t* cr);
  virtual void paintBorder(cairo_t* cr);
  virtual void paintChildren(cairo_t*, const Rect&) {}
  // The style of this control's text as painted now.
  virtual TextStyle textStyle() const;
  Rect textRect() const { return rect_.deflated(textPadding_); }
  void notify(const std::string& type, std::uintptr_t wParam = 0, std::intptr_t lParam = 0, std::string value = {});

  std::string typeName_;
  std::string name_;
  std::string text_;
  std::string tooltip_;
  std::string userData_;
  Rect rect_;
  Rect padding_;
  Rect pos_;
  Rect textPadding_;
  Rect borderSize_;
  Size borderRound_;
  int width_ = 0;
  int height_ = 0;
  int minWidth_ = 0;
  int maxWidth_ = 0;
  int minHeight_ = 0;
  int maxHeight_ = 0;
  int font_ = -1;
  int align_ = 0;
  int valign_ = 1;
  Color bkColor_ = 0;
  Color borderColor_ = 0;
  Color focusBorderColor_ = 0;
  Color textColor_ = 0;
  Color disabledTextColor_ = 0;
  std::string bkImage_;
  bool visible_ = true;
  bool enabled_ = true;
  bool float_ = false;
  bool mouse_ = true;
  bool keyboard_ = true;
  bool busy_ = false;
  std::string accessName_;
  std::string accessDescription_;
  std::string labelledBy_;
  std::string accessRole_;
  bool markup_ = false;
  bool wrap_ = false;
  bool paragraphs_ = false;  // multiline="true" said so, or a rich edit
  bool ellipsis_ = false;
  Control* parent_ = nullptr;
  WindowCore* window_ = nullptr;
};

}  // namespace uikit
