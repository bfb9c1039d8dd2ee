/*
 * Paints the test window off screen and compares single pixels with the flat colours of the test
 * skin, so a wrong image slice, state or offset shows up as a wrong colour. Input goes either
 * straight to the window core by coordinates or through TestDriver by control name; a new Frame
 * then renders the window and keeps the pixels for reading. A Frame is a snapshot, so a change
 * made after it needs another one. The remaining tests cover invalidation, the image store on its
 * own, scrolling, cut corners, double scale and the texts of the language files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../support/TestSupport.h"
#include "UiTestSupport.h"
#include "uikit/controls/Button.h"
#include "uikit/controls/Label.h"
#include "uikit/controls/Progress.h"
#include "uikit/core/Container.h"
#include "uikit/core/ImageStore.h"
#include "uikit/core/LayoutBuilder.h"
#include "uikit/core/ScrollBar.h"
#include "uikit/core/TabLayout.h"
#include "uikit/core/TextPainter.h"
#include "uikit/frame/TestDriver.h"
#include "uikit/host/HeadlessWindow.h"

using uikit::TestDriver;

namespace {

using uikittest::Frame;

// Builds the window from TestMain.xml for the tests below, which reach it through window_; they
// rely on its control names, starting values and skin colours.
class PaintTest : public uikittest::LayoutWindowTest {
 protected:
  PaintTest() : LayoutWindowTest("TestMain.xml") {}
};

// Layout runs inside paint; under GTK an invalidation there queues another
// full frame. Whoever changes geometry invalidates; the paint itself does not.
TEST_F(PaintTest, PaintingAfterAGeometryChangeInvalidatesNothing) {
  auto* hw = dynamic_cast<uikit::HeadlessWindow*>(window_->hostWindow());
  ASSERT_TRUE(hw);
  auto* tabs = window_->Find<uikit::TabLayout>("pages");
  auto* ok = window_->Find<uikit::Button>("ok_btn");
  ASSERT_TRUE(tabs && ok);
  // The steps run on one window and build on each other: showing the button needs the hide before
  // it. The width step adds 4 to the current width so that it is a real change.
  const struct {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"first show", [&] { window_->core().needLayout(); }},
      {"tab switch", [&] { tabs->selectItem(1); }},
      {"tab back", [&] { tabs->selectItem(0); }},
      {"hide", [&] { ok->setVisible(false); }},
      {"show", [&] { ok->setVisible(true); }},
      {"width", [&] { ok->setFixedWidth(ok->rect().width() + 4); }},
      {"resize", [&] { window_->ResizeClient(420, 320); }},
  };
  for (const auto& step : steps) {
    step.act();
    // A step must leave a dirty area, or nothing would be repainted. Rendering clears it, so
    // anything dirty afterwards was invalidated by the layout or paint itself.
    EXPECT_FALSE(hw->dirty().empty()) << step.what;
    cairo_surface_destroy(hw->render());
    EXPECT_TRUE(hw->dirty().empty()) << step.what;
  }
}

// A slice stretched far beyond its size keeps its own colour up to its
// edges: the red slice next to it in the strip must not bleed in.
TEST_F(PaintTest, StretchedSliceTakesNoColourFromItsNeighbour) {
  // The left two columns are red and the right two blue. The source attribute gives edges, not a
  // size: 2,0,4,2 is the blue half.
  cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 2);
  cairo_t* sc = cairo_create(strip);
  cairo_set_source_rgb(sc, 1, 0, 0);
  cairo_rectangle(sc, 0, 0, 2, 2);
  cairo_fill(sc);
  cairo_set_source_rgb(sc, 0, 0, 1);
  cairo_rectangle(sc, 2, 0, 2, 2);
  cairo_fill(sc);
  cairo_destroy(sc);
  uikit::ImageStore store(nullptr);
  ASSERT_TRUE(store.add("strip", strip));
  // This drops the test's own reference; the draws below rely on what the store kept under the
  // name.
  cairo_surface_destroy(strip);
  // Each 2 x 2 half is enlarged tenfold, which is where a smoothing filter would mix in the
  // neighbouring column. Both halves are tried, so bleeding is caught from either side.
  for (const char* spec : {"file='strip' source='2,0,4,2'", "file='strip' source='0,0,2,2'"}) {
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    cairo_t* cr = cairo_create(out);
    ASSERT_TRUE(store.draw(cr, spec, uikit::Rect{0, 0, 20, 20}));
    cairo_destroy(cr);
    // Character 21 of the spec is the first digit of source, its left edge: 2 selects the blue
    // half, 0 the red one.
    const std::uint32_t want = spec[21] == '2' ? 0xFF0000FFu : 0xFFFF0000u;
    int wrong = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) wrong += uikittest::argbAt(out, x, y) != want ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0) << spec;
    cairo_surface_destroy(out);
  }
}

TEST_F(PaintTest, ButtonPaintsTheStateSliceOfItsStrip) {
  auto* b = window_->Find<uikit::Button>("ok_btn");
  ASSERT_TRUE(b);
  const auto r = b->rect();
  // A point 3 pixels inside the corner is used both for the pointer and for the colour sample.
  const int x = r.left + 3, y = r.top + 3;
  auto& core = window_->core();
  // The order matters, since each step starts from the pointer and button state the previous one
  // left. The press is released away from the button, which must end it without a click.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::uint32_t color;
  } steps[] = {
      {"normal", [] {}, 0xDC2828},
      {"hot", [&] { core.mouseMove(x, y); }, 0x28B428},
      {"pushed", [&] { core.mouseDown(x, y); }, 0x2828DC},
      {"pushed, pointer moved off: hot look of a held button is gone", [&] { core.mouseMove(5, 290); }, 0xDC2828},
      {"released outside", [&] { core.mouseUp(5, 290); }, 0xDC2828},
      {"disabled", [&] { b->setEnabled(false); }, 0x808080},
  };
  for (auto& s : steps) {
    s.act();
    Frame f(*window_);
    EXPECT_EQ(f.rgb(x, y), s.color) << s.what;
  }
  EXPECT_TRUE(window_->events.empty());  // released outside: no click
  // The strip given as "skin\btn_Start_now.png" is found as skin/btn_start_now.png.
  auto sr = window_->Find<uikit::Button>("start_btn")->rect();
  EXPECT_EQ(Frame(*window_).rgb(sr.left + 2, sr.top + 2), 0xDC2828u);
}

TEST_F(PaintTest, OptionsAndCheckBoxesShowTheirSelection) {
  TestDriver d(*window_);
  // Renders anew on each call, so the colour reflects the clicks made just before.
  auto dot = [&](const char* name) {
    auto r = d.rectOf(name);
    return Frame(*window_).rgb(r.left + 3, r.top + 3);
  };
  EXPECT_EQ(dot("opt1"), 0xFF8C00u);
  EXPECT_EQ(dot("opt2"), 0xC8C8C8u);
  // Selecting one option also has to clear the other; the check box further down changes on its
  // own.
  d.click("opt2");
  EXPECT_EQ(dot("opt1"), 0xC8C8C8u);
  EXPECT_EQ(dot("opt2"), 0xFF8C00u);
  EXPECT_EQ(dot("agree_check"), 0x1E8C3Cu);
  d.click("agree_check");
  EXPECT_EQ(dot("agree_check"), 0xFAFAFAu);
}

TEST_F(PaintTest, ProgressFillsItsShareWithTheForeImage) {
  auto* p = window_->Find<uikit::Progress>("progress");
  ASSERT_TRUE(p);
  const auto r = p->rect();
  // The layout sets the value to 40, and the share is rounded down to whole pixels: a bar 203 wide
  // would fill 81.
  EXPECT_EQ(p->filledExtent(), r.width() * 40 / 100);
  Frame f(*window_);
  EXPECT_EQ(f.rgb(r.left + 10, r.top + 3), 0x14AA5Au);
  // Ten pixels past the middle lies beyond the 40 percent mark, so the background image must show
  // there.
  EXPECT_EQ(f.rgb(r.left + r.width() / 2 + 10, r.top + 3), 0xE1E1E1u);
  p->setValue(100);
  EXPECT_EQ(Frame(*window_).rgb(r.right - 10, r.top + 3), 0x14AA5Au);
}

TEST_F(PaintTest, MissingImagePaintsWithoutItAndLogsOnce) {
  uikittest::KitLogCapture log;
  auto* b = window_->Find<uikit::Button>("ok_btn");
  b->setBkImage("skin/does_not_exist.png");
  // Two paints are needed: the second one would repeat the message if the failed load were not
  // remembered.
  Frame a(*window_);
  Frame again(*window_);
  EXPECT_EQ(log.count("does_not_exist.png"), 1);
}

TEST_F(PaintTest, LicencePageScrollsWithWheelAndThumb) {
  TestDriver d(*window_);
  window_->Find<uikit::TabLayout>("pages")->selectItem(1);
  // No paint happens between the page switch and the checks, so the layout that creates the scroll
  // range is run explicitly.
  window_->core().layoutIfNeeded();
  auto* page = window_->Find<uikit::Container>("page_licence");
  ASSERT_TRUE(page && page->verticalScrollBar());
  // The range must be far larger than one wheel step, or the step checked below could be cut short
  // at the end.
  EXPECT_GT(page->scrollRange(), 500);
  EXPECT_FALSE(d.visible("ok_btn"));
  EXPECT_TRUE(d.visible("long_text"));
  const int top = d.rectOf("long_text").top;
  d.wheel("long_text", -1);
  EXPECT_EQ(page->scrollPos(), 24);
  EXPECT_EQ(d.rectOf("long_text").top, top - 24);
  auto* bar = page->verticalScrollBar();
  // Read after the wheel step, because scrolling has already moved the thumb and the press must
  // land on it.
  auto thumb = bar->thumbRect();
  auto& core = window_->core();
  const int x = thumb.left + thumb.width() / 2;
  core.mouseMove(x, thumb.top + 2);
  core.mouseDown(x, thumb.top + 2);
  // Drags far past the end of the track; the position has to stop at the scroll range instead of
  // overshooting.
  core.mouseMove(x, thumb.top + 2 + 1000);
  core.mouseUp(x, thumb.top + 2 + 1000);
  EXPECT_EQ(page->scrollPos(), page->scrollRange());
  Frame f(*window_);  // paints with the bar images cut from the masked bitmap
}

// roundcorner cuts the window's corners: those pixels are transparent (the
// GTK host cuts the same pixels out of the window's shape).
TEST_F(PaintTest, RoundCornersAreTransparent) {
  auto alpha = [](const Frame& f, int x, int y) { return f.argb(x, y) >> 24; };
  auto& core = window_->core();
  const int w = core.size().cx, h = core.size().cy;
  {
    // The test layout's "2,2": one pixel at each corner.
    Frame f(*window_);
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) EXPECT_EQ(alpha(f, x, y), 0u);
    for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {w - 2, h - 1}, {w - 1, h - 2}}) EXPECT_EQ(alpha(f, x, y), 255u);
  }
  {
    // A 10 x 10 corner ellipse: a quarter circle of radius 5, rows cut 3, 2, 1, 1, 1.
    core.attributes().roundCorner = uikit::Size{10, 10};
    Frame f(*window_);
    // Entry y is the number of pixels cut from row y. In row 0, x = 2 must be transparent and x =
    // 3 opaque. The bottom right corner mirrors this: there w - 3 is cut and w - 4 is not.
    const int cut[] = {3, 2, 1, 1, 1};
    for (int y = 0; y < 5; ++y) {
      EXPECT_EQ(alpha(f, cut[y] - 1, y), 0u) << y;
      EXPECT_EQ(alpha(f, cut[y], y), 255u) << y;
      EXPECT_EQ(alpha(f, w - cut[y], h - 1 - y), 0u) << y;
      EXPECT_EQ(alpha(f, w - 1 - cut[y], h - 1 - y), 255u) << y;
    }
    EXPECT_EQ(alpha(f, 0, 5), 255u);
    // At twice the scale the same window pixels are cut.
    Frame two(*window_, 2);
    // At scale 2, device pixel (5, 1) belongs to window pixel (2, 0), the last one cut in row 0,
    // and (6, 1) belongs to (3, 0), the first one kept.
    EXPECT_EQ(alpha(two, 5, 1), 0u);
    EXPECT_EQ(alpha(two, 6, 1), 255u);
  }
  // An empty size turns the cutting off, so even the outermost pixel is opaque again.
  core.attributes().roundCorner = uikit::Size{};
  EXPECT_EQ(alpha(Frame(*window_), 0, 0), 255u);
}

TEST_F(PaintTest, HiDpiRendersAtTwiceTheSize) {
  Frame one(*window_, 1);
  Frame two(*window_, 2);
  EXPECT_EQ(two.width(), 2 * one.width());
  auto r = window_->Find<uikit::Button>("ok_btn")->rect();
  // Rectangles stay in layout pixels at any scale, so the sample point is doubled by hand.
  EXPECT_EQ(two.rgb(2 * (r.left + 3), 2 * (r.top + 3)), 0xDC2828u);
}

// Applies a language file the way the installer's windows do and writes a
// screenshot per language; every text must render without missing glyphs.
TEST_F(PaintTest, AllTestLanguagesRenderWithoutMissingGlyphs) {
  const char* dirEnv = std::getenv("QM_UIKIT_PNG_DIR");
  // Declared outside the choice of directory so that it lives until the last picture is written.
  qmtest::TempDir temp;
  const std::string dir = dirEnv ? std::string(dirEnv) + "/" : temp.path();
  std::filesystem::create_directories(dir);
  struct Lang {
    const char* file;
    const char* tag;
  } langs[] = {{"english", "en"},    {"arabic", "ar"}, {"hindi", "hi"},  {"japanese", "ja"},
               {"chinese", "zh-cn"}, {"korean", "ko"}, {"russian", "ru"}};
  uikit::LayoutBuilder builder(window_->core().sharedPackage());
  TestDriver d(*window_);
  for (const auto& l : langs) {
    std::string error;
    auto tree = builder.buildTree(std::string("language\\language_") + l.file + ".xml", error);
    ASSERT_TRUE(tree) << error;
    auto* page = dynamic_cast<uikit::Container*>(tree->findByName("main_page"));
    ASSERT_TRUE(page);
    window_->core().setLanguage(l.tag);
    // An empty page would let the loop below pass without checking a single text.
    ASSERT_GT(page->count(), 0u) << l.file;
    for (std::size_t i = 0; i < page->count(); ++i) {
      auto* item = page->childAt(i);
      // A text whose control is not in this window is not applied, but its glyphs are still
      // checked below.
      if (auto* target = window_->FindOptional(item->name())) target->setText(item->text());
      uikit::TextStyle style;
      // The texts carry markup tags, which must be parsed as such and not drawn as characters.
      style.markup = true;
      style.language = l.tag;
      EXPECT_EQ(uikit::TextPainter::unknownGlyphs(window_->core().fonts(), item->text(), style, 380), 0)
          << l.file << " " << item->name();
    }
    EXPECT_TRUE(d.renderPng(dir + "test_skin_" + l.file + ".png")) << l.file;
  }
  // Both extra pictures are taken after the loop, so they show the last language applied, Russian.
  EXPECT_TRUE(d.renderPng(dir + "test_skin_hidpi.png", 2));
  EXPECT_TRUE(d.renderControlPng("lang_combo", dir + "test_skin_combo.png"));
}

}  // namespace
