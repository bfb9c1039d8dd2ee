// How texts land in their controls: reading direction and alignment of
// right-to-left texts, underlines of links inside short rows, link colours.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "uikit/controls/Label.h"
#include "uikit/frame/TestDriver.h"

using uikittest::Frame;
using uikittest::RecordingWindow;

namespace {

class TextPaintTest : public uikittest::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window_ = new RecordingWindow("Texts.xml");
    ASSERT_TRUE(window_->Create(nullptr, "texts"));
    window_->core().layoutIfNeeded();
  }
  void TearDown() override {
    window_->Close();
    host().pump();
    HeadlessTest::TearDown();
  }
  uikit::Control* put(const char* name, const std::string& text, const std::string& language) {
    window_->core().setLanguage(language);
    auto* c = window_->Find(name);
    c->setText(text);
    window_->core().layoutIfNeeded();
    return c;
  }
  RecordingWindow* window_ = nullptr;
};

// A layout's "left" and "right" are places on the screen: a right-to-left
// text keeps them (Pango's automatic direction used to swap them), and still
// reads right to left: its first word is the rightmost.
TEST_F(TextPaintTest, RightToLeftTextsReadRightToLeftAndKeepTheLayoutsAlignment) {
  const std::string arabicPair = "{c #FF0000}\u0644\u0642\u062F \u0642\u0631\u0623\u062A{/c} "
                                 "{c #0000FF}\u0627\u062A\u0641\u0627\u0642\u064A\u0629{/c}";
  struct Case {
    const char* what;
    const char* control;
    std::string text;
    const char* language;
    enum { kLeft, kRight, kCentre } place;
    bool firstOnTheRight;  // the red (first) words right of the blue ones
  } cases[] = {
      {"Arabic, align left", "t_left", arabicPair, "ar", Case::kLeft, true},
      {"Arabic, align right", "t_right", arabicPair, "ar", Case::kRight, true},
      {"Arabic, no align: the kit's default, left", "t_plain", arabicPair, "ar", Case::kLeft, true},
      {"Arabic, centred label", "l_center", arabicPair, "ar", Case::kCentre, true},
      {"Arabic text in an English window", "t_left", arabicPair, "en", Case::kLeft, true},
      {"Arabic sentence starting with a Latin name", "t_left",
       "{c #FF0000}Brevio{/c} {c #0000FF}\u0628\u0631\u0646\u0627\u0645\u062C{/c}", "ar", Case::kLeft, true},
      {"a path in an Arabic window stays left to right", "t_left",
       "{c #FF0000}/opt/{/c}{c #0000FF}Brevio Video Editor{/c}", "ar", Case::kLeft, false},
      {"English, align right", "t_right", "{c #FF0000}Install{/c} {c #0000FF}Setting{/c}", "en", Case::kRight,
       false},
  };
  for (const Case& c : cases) {
    uikit::Control* control = put(c.control, c.text, c.language);
    const uikit::Rect r = control->rect();
    Frame f(*window_);
    auto red = f.ink(r, uikittest::reddish);
    auto blue = f.ink(r, uikittest::bluish);
    ASSERT_GT(red.count, 0) << c.what;
    ASSERT_GT(blue.count, 0) << c.what;
    const int left = std::min(red.left, blue.left), right = std::max(red.right, blue.right);
    switch (c.place) {
      case Case::kLeft:
        EXPECT_LE(left - r.left, 3) << c.what;
        EXPECT_GT(r.right - right, 100) << c.what;
        break;
      case Case::kRight:
        EXPECT_LE(r.right - right, 3) << c.what;
        EXPECT_GT(left - r.left, 100) << c.what;
        break;
      case Case::kCentre:
        EXPECT_NEAR((left + right) / 2.0, (r.left + r.right) / 2.0, 4) << c.what;
        break;
    }
    EXPECT_EQ(red.meanX() > blue.meanX(), c.firstOnTheRight) << c.what;
    control->setText("");
  }
}

}  // namespace
