// Hover hints: a control's tooltip shows once the mouse has rested on it for
// the delay, below the pointer, and goes away with anything the user does.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "UiTestSupport.h"
#include "uikit/controls/Combo.h"
#include "uikit/frame/TestDriver.h"
#include "uikit/host/HeadlessWindow.h"

using uikit::TestDriver;

namespace {

class TooltipTest : public uikittest::LayoutWindowTest {
 protected:
  TooltipTest() : LayoutWindowTest("TestMain.xml") {}
  // Runs the loop until a hint shows (bounded by the host's idle limit).
  std::string waitForTip(TestDriver& d) {
    host().runUntil([&] { return !d.tooltip().empty(); });
    return d.tooltip();
  }
  // Lets more than the delay pass and runs what is due.
  void letDelayPass(unsigned delayMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs + 40));
    host().pump();
  }
  uikit::HeadlessWindow& hostWindow() { return dynamic_cast<uikit::HeadlessWindow&>(*window_->hostWindow()); }
};

TEST_F(TooltipTest, ShowsAfterHalfASecondOfRestBelowThePointer) {
  TestDriver d(*window_);
  EXPECT_EQ(window_->core().tooltipDelay(), 500u);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(d.hover("ok_btn"));
  host().pump();
  EXPECT_EQ(d.tooltip(), "");
  EXPECT_EQ(waitForTip(d), "Start the install");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(480));
  // The host shows it just below the pointer.
  const auto r = d.rectOf("ok_btn");
  EXPECT_EQ(hostWindow().tooltipText(), "Start the install");
  EXPECT_EQ(hostWindow().tooltipX(), r.left + r.width() / 2);
  EXPECT_EQ(hostWindow().tooltipY(), r.top + r.height() / 2 + 20);
  EXPECT_TRUE(window_->messages.empty());  // the delay is no timer of the window's own
}

TEST_F(TooltipTest, AnythingTheUserDoesHidesIt) {
  const unsigned delay = 30;
  window_->core().setTooltipDelay(delay);
  TestDriver d(*window_);
  auto& core = window_->core();
  const auto ok = d.rectOf("ok_btn");
  struct Case {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"press",
       [&] {
         core.mouseDown(ok.left + 2, ok.top + 2);
         core.mouseUp(ok.left + 2, ok.top + 2);
       }},
      {"wheel", [&] { core.wheel(ok.left + 2, ok.top + 2, -1); }},
      {"pointer leaves the window", [&] { core.mouseLeave(); }},
      {"key", [&] { d.pressKey(uikit::Key::Tab); }},
      {"move to a control without a hint", [&] { d.hover("path_edit"); }},
      {"the control is hidden", [&] { d.find("ok_btn")->setVisible(false); }},
  };
  for (const Case& c : cases) {
    core.mouseMove(1, 299);
    d.find("ok_btn")->setVisible(true);
    core.layoutIfNeeded();
    ASSERT_TRUE(d.hover("ok_btn")) << c.what;
    ASSERT_EQ(waitForTip(d), "Start the install") << c.what;
    c.act();
    EXPECT_EQ(d.tooltip(), "") << c.what;
    EXPECT_EQ(hostWindow().tooltipText(), "") << c.what;
    letDelayPass(delay);
    EXPECT_EQ(d.tooltip(), "") << c.what;  // and it does not come back by itself
  }
}

TEST_F(TooltipTest, MovingToAnotherControlWaitsAgainForItsOwnHint) {
  const unsigned delay = 30;
  window_->core().setTooltipDelay(delay);
  TestDriver d(*window_);
  ASSERT_TRUE(d.hover("ok_btn"));
  ASSERT_EQ(waitForTip(d), "Start the install");
  ASSERT_TRUE(d.hover("closebtn"));
  EXPECT_EQ(d.tooltip(), "");
  EXPECT_EQ(waitForTip(d), "Close");
  // Moving within the same control keeps the hint.
  const auto r = d.rectOf("closebtn");
  window_->core().mouseMove(r.left + 1, r.top + 1);
  EXPECT_EQ(d.tooltip(), "Close");
  // A hint that was pending when the pointer moved off never shows.
  ASSERT_TRUE(d.hover("ok_btn"));
  d.hover("path_edit");
  letDelayPass(delay);
  EXPECT_EQ(d.tooltip(), "");
  // Leaving the window and coming back to the same control shows it again.
  window_->core().mouseLeave();
  ASSERT_TRUE(d.hover("closebtn"));
  EXPECT_EQ(waitForTip(d), "Close");
}

// The items of an open list have hints of their own (the language list's
// items carry their names).
TEST_F(TooltipTest, ItemsOfAnOpenListShowTheirOwnHints) {
  window_->core().setTooltipDelay(30);
  TestDriver d(*window_);
  ASSERT_TRUE(d.click("lang_combo"));
  auto* combo = dynamic_cast<uikit::Combo*>(d.find("lang_combo"));
  ASSERT_TRUE(combo && combo->isOpen());
  auto centre = [&](int i) {
    const auto r = combo->itemRect(i);
    window_->core().mouseMove(r.left + r.width() / 2, r.top + r.height() / 2);
  };
  centre(1);
  EXPECT_EQ(waitForTip(d), "\u65E5\u672C\u8A9E");
  centre(0);
  EXPECT_EQ(d.tooltip(), "");
  EXPECT_EQ(waitForTip(d), "English");
}

}  // namespace
