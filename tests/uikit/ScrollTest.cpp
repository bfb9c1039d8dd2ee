// Scrolling containers: the horizontal bar behaves as the vertical one does
// (wheel sideways, thumb drag, clicks on the rail and buttons), and both bars
// share a container without covering each other.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "uikit/core/Container.h"
#include "uikit/core/ScrollBar.h"
#include "uikit/frame/TestDriver.h"

using uikit::TestDriver;
using uikittest::Frame;

namespace {

class ScrollTest : public uikittest::LayoutWindowTest {
 protected:
  ScrollTest() : LayoutWindowTest("Scroll.xml") {}
  void SetUp() override {
    LayoutWindowTest::SetUp();
    if (HasFatalFailure()) return;
    strip_ = window_->Find<uikit::Container>("strip");
    ASSERT_TRUE(strip_ && strip_->horizontalScrollBar());
  }
  void drag(const uikit::Rect& from, int dx) {
    auto& core = window_->core();
    const int x = from.left + from.width() / 2, y = from.top + from.height() / 2;
    core.mouseMove(x, y);
    core.mouseDown(x, y);
    core.mouseMove(x + dx, y);
    core.mouseUp(x + dx, y);
  }
  uikit::Container* strip_ = nullptr;
};

TEST_F(ScrollTest, AWideRowGetsAHorizontalBarAlongItsBottom) {
  TestDriver d(*window_);
  auto* bar = strip_->horizontalScrollBar();
  const auto r = strip_->rect();
  // Five 100-pixel children with 10-pixel gaps in a 280-pixel view.
  EXPECT_EQ(strip_->hscrollRange(), 540 - 280);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->rect(), (uikit::Rect{r.left + 10, r.bottom - 9, r.right - 10, r.bottom}));
  // The children keep out of the bar's row and keep their fixed widths.
  EXPECT_EQ(d.rectOf("c0").bottom, r.bottom - 9);
  EXPECT_EQ(d.rectOf("c4").width(), 100);
  // A row that fits shows no bar.
  auto* fits = window_->Find<uikit::Container>("fits");
  EXPECT_EQ(fits->hscrollRange(), 0);
  EXPECT_FALSE(fits->horizontalScrollBar()->isVisible());
  // The Default "HScrollBar" list reached the bar (its line size).
  EXPECT_EQ(bar->lineSize(), 10);
}

TEST_F(ScrollTest, SidewaysWheelThumbAndRailMoveTheRow) {
  TestDriver d(*window_);
  auto* bar = strip_->horizontalScrollBar();
  const int left0 = d.rectOf("c0").left;
  // The vertical wheel does not move a row that only scrolls sideways.
  d.wheel("c1", -1);
  EXPECT_EQ(strip_->hscrollPos(), 0);
  // Sideways (a tilt wheel, or shift with the wheel on the GTK host): three lines.
  d.wheel("c1", -1, true);
  EXPECT_EQ(strip_->hscrollPos(), 30);
  EXPECT_EQ(d.rectOf("c0").left, left0 - 30);
  d.wheel("c1", 5, true);
  EXPECT_EQ(strip_->hscrollPos(), 0);
  // Dragging the thumb to the far right reaches the end, and no further.
  drag(bar->thumbRect(), 1000);
  EXPECT_EQ(strip_->hscrollPos(), strip_->hscrollRange());
  EXPECT_EQ(d.rectOf("c4").right, strip_->viewRect().right);
  // A click on the rail left of the thumb moves one view (less a line) back.
  strip_->setHScrollPos(strip_->hscrollRange() - 5);
  const auto thumb = bar->thumbRect();
  d.clickAt(thumb.left - 3, thumb.top + 4);
  EXPECT_EQ(strip_->hscrollPos(), 0);
  d.clickAt(bar->thumbRect().right + 3, thumb.top + 4);
  EXPECT_EQ(strip_->hscrollPos(), std::min(strip_->hscrollRange(), strip_->viewRect().width() - bar->lineSize()));
  // The buttons move one line.
  strip_->setHScrollPos(50);
  d.clickAt(bar->rect().right - 2, bar->rect().top + 4);
  EXPECT_EQ(strip_->hscrollPos(), 50 + bar->lineSize());
  d.clickAt(bar->rect().left + 2, bar->rect().top + 4);
  EXPECT_EQ(strip_->hscrollPos(), 50);
}

TEST_F(ScrollTest, ScrolledContentIsPaintedShiftedAndClippedToTheView) {
  const auto view = strip_->viewRect();
  const int x = view.left + 5, y = view.top + 5;
  EXPECT_EQ(Frame(*window_).rgb(x, y), 0xFF0000u);  // c0
  strip_->setHScrollPos(110);                       // c1 now starts at the view's left
  EXPECT_EQ(Frame(*window_).rgb(x, y), 0x0000FFu);
  // Nothing of the row shows in the inset left of the view.
  EXPECT_EQ(Frame(*window_).rgb(view.left - 3, y), 0xFFFFFFu);
}

TEST_F(ScrollTest, BothBarsShareTheCornerWithoutOverlapping) {
  TestDriver d(*window_);
  auto* both = window_->Find<uikit::Container>("both");
  auto* v = both->verticalScrollBar();
  auto* h = both->horizontalScrollBar();
  ASSERT_TRUE(v && h);
  EXPECT_TRUE(v->isVisible());
  EXPECT_TRUE(h->isVisible());
  EXPECT_EQ(v->rect().bottom, h->rect().top);
  EXPECT_EQ(h->rect().right, v->rect().left);
  EXPECT_EQ(both->scrollRange(), 400 - (120 - 9));
  EXPECT_EQ(both->hscrollRange(), 500 - (300 - 9));
  // Each wheel moves its own axis.
  d.wheel("big", -1);
  d.wheel("big", -1, true);
  EXPECT_EQ(both->scrollPos(), 3 * v->lineSize());
  EXPECT_EQ(both->hscrollPos(), 3 * h->lineSize());
  EXPECT_EQ(d.rectOf("big").left, both->viewRect().left - both->hscrollPos());
  EXPECT_EQ(d.rectOf("big").top, both->viewRect().top - both->scrollPos());
}

}  // namespace
