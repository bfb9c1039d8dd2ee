// How texts land in their controls: reading direction and alignment of
// right-to-left texts, underlines of links inside short rows, link colours.
#include <gtest/gtest.h>

#include <cstdlib>

#include "UiTestSupport.h"
#include "uikit/controls/Label.h"
#include "uikit/frame/TestDriver.h"

using uikittest::Frame;

namespace {

class TextPaintTest : public uikittest::LayoutWindowTest {
 protected:
  TextPaintTest() : LayoutWindowTest("Texts.xml") {}
  uikit::Control* put(const char* name, const std::string& text, const std::string& language) {
    window_->core().setLanguage(language);
    auto* c = window_->Find(name);
    c->setText(text);
    window_->core().layoutIfNeeded();
    return c;
  }
};

// A layout's "left" and "right" are places on the screen: a right-to-left
// text keeps them (Pango's automatic direction used to swap them), and still
// reads right to left: its first word is the rightmost.
TEST_F(TextPaintTest, RightToLeftTextsReadRightToLeftAndKeepTheLayoutsAlignment) {
  const std::string arabicPair =
      "{c #FF0000}\u0644\u0642\u062F \u0642\u0631\u0623\u062A{/c} "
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
      {"English, align right", "t_right", "{c #FF0000}Install{/c} {c #0000FF}Setting{/c}", "en", Case::kRight, false},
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

// A text of several lines is made of paragraphs that each read in their own
// direction, and a right-to-left one lines up against the right edge (a
// message box, a licence); a Latin paragraph among them stays on the left.
TEST_F(TextPaintTest, RightToLeftParagraphsOfSeveralLinesAlignToTheRight) {
  // About two lines of Arabic at this width.
  const std::string longArabic =
      "\u062A\u0639\u062F \u0627\u062A\u0641\u0627\u0642\u064A\u0629 \u062A\u0631\u062E\u064A\u0635 "
      "\u0627\u0644\u0645\u0633\u062A\u062E\u062F\u0645 \u0627\u0644\u0646\u0647\u0627\u0626\u064A "
      "\u0647\u0630\u0647 \u0627\u062A\u0641\u0627\u0642\u064B\u0627 \u0642\u0627\u0646\u0648\u0646"
      "\u064A\u064B\u0627 \u0628\u064A\u0646\u0643 \u0648\u0628\u064A\u0646 \u0627\u0644\u0634\u0631"
      "\u0643\u0629 \u0628\u0634\u0623\u0646 \u0627\u0644\u0628\u0631\u0646\u0627\u0645\u062C";
  const std::string shortArabic = "\u0627\u0644\u0628\u0631\u0646\u0627\u0645\u062C";
  struct Case {
    const char* what;
    std::string text;
    const char* language;
    bool blueOnTheRight;  // the short paragraph in blue ends at the right edge
  } cases[] = {
      {"Arabic window: the short Arabic paragraph", longArabic + "{n}{c #0000FF}" + shortArabic + "{/c}", "ar", true},
      {"Arabic window: a Latin paragraph stays left", longArabic + "{n}{c #0000FF}/opt/Brevio{/c}", "ar", false},
      {"Arabic window: a paragraph that starts with a Latin name",
       longArabic + "{n}{c #0000FF}Brevio{/c} " + shortArabic, "ar", true},
      {"English window: an Arabic paragraph still aligns right", longArabic + "{n}{c #0000FF}" + shortArabic + "{/c}",
       "en", true},
      {"English window: English paragraphs stay left",
       "{c #000000}The licence agreement between you and the maker of the program, about the program.{/c}"
       "{n}{c #0000FF}Brevio{/c}",
       "en", false},
  };
  for (const Case& c : cases) {
    uikit::Control* control = put("t_para", c.text, c.language);
    const uikit::Rect r = control->rect();
    Frame f(*window_);
    const auto blue = f.ink(r, uikittest::bluish);
    ASSERT_GT(blue.count, 0) << c.what;
    if (c.blueOnTheRight) {
      EXPECT_LE(r.right - blue.right, 4) << c.what;
      EXPECT_GT(blue.left - r.left, 150) << c.what;
    } else {
      EXPECT_LE(blue.left - r.left, 4) << c.what;
      EXPECT_GT(r.right - blue.right, 150) << c.what;
    }
    // The first paragraph fills its lines: it wrapped.
    const auto dark = f.ink(uikit::Rect{r.left, r.top, r.right, r.top + 20}, uikittest::darkish);
    EXPECT_GT(dark.right - dark.left, 250) << c.what;
    control->setText("");
  }
  // A text that says it holds paragraphs (a message box's) lines its
  // right-to-left paragraph up on the right even when it takes one line; a
  // one-line text that does not (the words beside a check box) stays put.
  struct Short {
    const char* control;
    bool onTheRight;
  } shorts[] = {{"t_message", true}, {"t_left", false}};
  for (const Short& c : shorts) {
    uikit::Control* control = put(c.control, "{c #0000FF}" + shortArabic + "{/c}", "ar");
    const uikit::Rect r = control->rect();
    Frame f(*window_);
    const auto blue = f.ink(r, uikittest::bluish);
    ASSERT_GT(blue.count, 0) << c.control;
    EXPECT_EQ(r.right - blue.right <= 4, c.onTheRight) << c.control;
    EXPECT_EQ(blue.left - r.left <= 4, !c.onTheRight) << c.control;
    control->setText("");
  }
}

// The longest horizontal run of matching pixels on any row of `rc`, as a share
// of the matching ink's width: an underline spans (nearly) the whole text.
double underlineShare(const Frame& f, const uikit::Rect& rc, const std::function<bool(std::uint32_t)>& match) {
  auto ink = f.ink(rc, match);
  if (ink.count == 0) return 0;
  int best = 0;
  for (int y = rc.top; y < rc.bottom; ++y) {
    int run = 0;
    for (int x = rc.left; x < rc.right; ++x) {
      run = match(f.rgb(x, y)) ? run + 1 : 0;
      best = std::max(best, run);
    }
  }
  return static_cast<double>(best) / (ink.right - ink.left + 1);
}

bool greenish(std::uint32_t c) {
  return ((c >> 8) & 0xFF) > 140 && ((c >> 16) & 0xFF) < 120;
}

// Rows of 18 pixels are common in the skin (a check box row with a 2-pixel
// top padding); fonts with tall line boxes (CJK) put the underline below
// such a row, where it was clipped away. It must stay inside the control.
TEST_F(TextPaintTest, LinkUnderlinesStayInsideShortRowsInEveryScript) {
  struct Case {
    const char* what;
    const char* control;
    std::string text;
    const char* language;
    bool (*colour)(std::uint32_t);
  } cases[] = {
      {"Japanese link", "t_row",
       "{f 1}{a}{u}\u30A4\u30F3\u30B9\u30C8\u30FC\u30EB \u30D1\u30C3\u30B1\u30FC\u30B8{/u}{/a}{/f}", "ja", greenish},
      {"Chinese link", "t_row", "{f 1}{a}{u}\u5B89\u88C5\u8BBE\u7F6E\u8BF4\u660E{/u}{/a}{/f}", "zh-cn", greenish},
      {"Korean link", "t_row", "{f 1}{a}{u}\uC124\uCE58 \uD328\uD0A4\uC9C0 \uD30C\uC77C{/u}{/a}{/f}", "ko", greenish},
      {"Hindi link", "t_row", "{f 1}{a}{u}\u0907\u0902\u0938\u094D\u091F\u0949\u0932\u0947\u0936\u0928{/u}{/a}{/f}",
       "hi", greenish},
      {"Latin link", "t_row", "{f 1}{a}{u}installation package file{/u}{/a}{/f}", "en", greenish},
      {"underlined font on an 18-pixel button, Japanese", "b_row", "\u30A4\u30F3\u30B9\u30C8\u30FC\u30EB\u8A2D\u5B9A",
       "ja", uikittest::bluish},
      {"underlined font on an 18-pixel button, Chinese", "b_row", "\u5B89\u88C5\u8BBE\u7F6E", "zh-cn",
       uikittest::bluish},
  };
  for (const Case& c : cases) {
    uikit::Control* control = put(c.control, c.text, c.language);
    ASSERT_LE(control->rect().height(), 18) << c.what;
    Frame f(*window_);
    EXPECT_GT(underlineShare(f, control->rect(), c.colour), 0.8) << c.what;
    control->setText("");
  }
}

// An underline is part of the font's design: on a doubled screen it lies
// twice as far under the text and is twice as thick, as everything else.
TEST_F(TextPaintTest, UnderlinesScaleWithTheScreen) {
  uikit::Control* control = put("t_big", "mnmnm", "en");
  struct Measure {
    int gap = -1;       // rows between the letters' foot and the underline
    int thickness = 0;  // rows of the underline
  };
  auto measure = [&](int scale) {
    Frame f(*window_, scale);
    const uikit::Rect r = control->rect();
    const uikit::Rect rc{r.left * scale, r.top * scale, r.right * scale, r.bottom * scale};
    const auto ink = f.ink(rc, uikittest::bluish);
    Measure m;
    int lastLetters = -1;
    for (int y = rc.top; y < rc.bottom && ink.count > 0; ++y) {
      int run = 0, best = 0, any = 0;
      for (int x = rc.left; x < rc.right; ++x) {
        const bool on = uikittest::bluish(f.rgb(x, y));
        any += on;
        run = on ? run + 1 : 0;
        best = std::max(best, run);
      }
      if (best > 0.8 * (ink.right - ink.left + 1)) {
        if (m.thickness++ == 0) m.gap = y - lastLetters - 1;
      } else if (any > 0 && m.thickness == 0) {
        lastLetters = y;
      }
    }
    return m;
  };
  const Measure one = measure(1), two = measure(2);
  ASSERT_GT(one.thickness, 0);
  EXPECT_NEAR(two.thickness, 2 * one.thickness, 1) << one.thickness;
  EXPECT_NEAR(two.gap, 2 * one.gap, 2) << one.gap;
}

// A colour written inside a link is the designer's choice for that link (the
// shipped language files colour their links so, matching the settings
// button); a link inside a coloured text, or with no colour of its own, takes
// the window's link colours, the hover colour under the mouse.
TEST_F(TextPaintTest, ColourInsideALinkWinsOverTheWindowsLinkColours) {
  const std::uint32_t violet = 0x8372FF, linkGreen = 0x28BF74, hoverOrange = 0xE18407;
  struct Case {
    const char* what;
    const char* text;
    bool hover;
    std::uint32_t expected;
  } cases[] = {
      {"colour inside the link", "{a}{u}{c #8372FF}Licence agreement{/c}{/u}{/a}", false, violet},
      {"colour inside the link, under the mouse", "{a}{u}{c #8372FF}Licence agreement{/c}{/u}{/a}", true, violet},
      {"colour around the link", "{c #8372FF}{a}Licence agreement{/a}{/c}", false, linkGreen},
      {"colour around the link, under the mouse", "{c #8372FF}{a}Licence agreement{/a}{/c}", true, hoverOrange},
      {"no colour", "{a}Licence agreement{/a}", false, linkGreen},
      {"no colour, under the mouse", "{a}Licence agreement{/a}", true, hoverOrange},
      {"colour closed inside the link", "{a}{c #8372FF}{/c}Licence agreement{/a}", false, linkGreen},
  };
  auto near = [](std::uint32_t want) {
    return [want](std::uint32_t c) {
      for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 24) {
          return false;
        }
      }
      return true;
    };
  };
  for (const Case& c : cases) {
    auto* label = dynamic_cast<uikit::Label*>(put("t_left", c.text, "en"));
    ASSERT_TRUE(label);
    const uikit::Rect r = label->rect();
    window_->core().mouseMove(0, 0);
    if (c.hover) {
      bool over = false;
      for (int x = r.left + 1; x < r.right && !over; x += 2) {
        if (label->linkAt(x, r.top + 8) == 0) {
          window_->core().mouseMove(x, r.top + 8);
          over = true;
        }
      }
      ASSERT_TRUE(over) << c.what;
    }
    Frame f(*window_);
    EXPECT_GT(f.ink(r, near(c.expected)).count, 20) << c.what;
    for (std::uint32_t other : {violet, linkGreen, hoverOrange}) {
      if (other != c.expected) {
        EXPECT_EQ(f.ink(r, near(other)).count, 0) << c.what;
      }
    }
    label->setText("");
  }
}

}  // namespace
