// The carousel over the real main-window layout on the headless host:
// strip offsets per transition code read back from the frames' pixels,
// frames paced by the window's timer on the test clock, the last frame kept
// as the slide area's background, captions, and skins with too few slides.
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Common/SlideCarousel.h"
#include "SkinVariant.h"
#include "language/LanguageTable.h"
#include "language/LanguageText.h"
#include "uikit/controls/Option.h"
#include "uikit/core/TabLayout.h"
#include "uikit/core/TextPainter.h"
#include "uikit/frame/TestDriver.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/frame/WindowFrame.h"
#include "uikit/host/HeadlessHost.h"

namespace {

using namespace std::chrono_literals;
using commontest::kW;

// The main window's layout with just enough of its behaviour: the install
// page selected, the captions filled in, timer ticks handed to the carousel.
class CarouselWindow final : public uikit::WindowFrame {
 public:
  std::string GetWindowClassName() const override { return "CAROUSEL_TEST_Frame"; }
  std::string GetSkinFolder() override { return "skin\\"; }
  std::string GetSkinFile() override { return "InstallMainWnd.xml"; }
  uikit::LParam HandleMessage(unsigned msg, uikit::WParam w, uikit::LParam l) override {
    if (msg == uikit::WM_TIMER && carousel && carousel->OnTimer(static_cast<unsigned>(w))) return 0;
    return WindowFrame::HandleMessage(msg, w, l);
  }
  std::unique_ptr<SlideCarousel> carousel;
};

std::uint32_t pixel(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const auto* row = reinterpret_cast<const std::uint32_t*>(
      cairo_image_surface_get_data(s) + static_cast<std::ptrdiff_t>(cairo_image_surface_get_stride(s)) * y);
  return row[x];
}

// What the strip holds at a position, for a skin of `count` probe slides:
// the slides, the copy of slide 1 (at 2W after two slides, else 3W), and
// nothing beyond the strip's end.
std::uint32_t stripPixel(int count, int stripX) {
  const int k = stripX / kW;
  const int x = stripX % kW;
  const int copyAt = count == 2 ? 2 : 3;
  if (k < count && k < copyAt) return commontest::probePixel(k + 1, x);
  if (k == copyAt && k < count + 1) return commontest::probePixel(1, x);
  if (k < count) return commontest::probePixel(k + 1, x);
  return 0;  // transparent: outside the strip
}

class CarouselTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(uikit::UiApplication::init(uikit::UiApplication::HostKind::Headless, error)) << error;
    host().setIdleLimit(5000ms);
    // Frames move only when a test moves the clock.
    host().useTestClock();
  }
  void TearDown() override {
    if (window_) {
      window_->carousel.reset();
      window_->Close();
    }
    host().pump();
    uikit::UiApplication::shutdown();
    commontest::useRealPackage();
  }
  static uikit::HeadlessHost& host() { return dynamic_cast<uikit::HeadlessHost&>(uikit::UiApplication::host()); }

  // Opens the window on the install page with the given captions and
  // starts a carousel over it.
  CarouselWindow& open(const std::vector<std::string>& captions = {"One", "Two", "Three"}, int language = 0,
                       int softwareId = 0) {
    window_ = new CarouselWindow;
    EXPECT_TRUE(window_->Create(nullptr, "Carousel"));
    window_->ShowWindow();
    window_->Find<uikit::TabLayout>("main_tablayout")->selectItem(1);
    for (std::size_t i = 0; i < 3; ++i) {
      window_->Find("anima_text_" + std::to_string(i + 1))->setText(i < captions.size() ? captions[i] : "");
    }
    window_->carousel = std::make_unique<SlideCarousel>(*window_);
    count_ = window_->carousel->Start(language, softwareId);
    return *window_;
  }
  // Runs a transition to its end on the test clock.
  void runTransition(int from, int to) {
    ASSERT_TRUE(window_->carousel->Transition(from, to, 50));
    uikit::TestDriver::advanceClock(50ms * (SlideCarousel::kFrameCount - 1));
    EXPECT_FALSE(window_->carousel->Animating());
  }
  // An image the carousel added (null when it has not, without the kit's
  // log line for names it looks for in the package).
  cairo_surface_t* image(const std::string& name) {
    return window_->core().images().hasAdded(name) ? window_->GetImage(name) : nullptr;
  }

  CarouselWindow* window_ = nullptr;
  int count_ = 0;
};

TEST_F(CarouselTest, FramesShowTheStripAtTheOffsetsOfEachCode) {
  commontest::useVariant(commontest::probeSlides({1, 2, 3}));
  open();
  ASSERT_EQ(count_, 3);
  const struct {
    int from, to, start, end;
  } codes[] = {{0, 1, 2 * kW, 3 * kW}, {0, 2, 2 * kW, kW}, {1, 0, 0, 2 * kW},
               {1, 2, 0, kW},          {2, 0, kW, 2 * kW}, {2, 1, kW, 0}};
  for (const auto& c : codes) {
    const int code = 10 * c.from + c.to;
    runTransition(c.from, c.to);
    for (int frame : {1, 13, 25}) {
      // Steps are whole pixels: 26 per frame for one slide, 52 for two.
      const int offset = c.start + (c.end - c.start) * frame / SlideCarousel::kFrameCount;
      EXPECT_EQ(SlideCarousel::FrameOffset(*SlideCarousel::OffsetsFor(code, 3), frame), offset);
      cairo_surface_t* f = image(SlideCarousel::FrameName(code, frame));
      ASSERT_TRUE(f) << code << "/" << frame;
      ASSERT_EQ(cairo_image_surface_get_width(f), kW);
      ASSERT_EQ(cairo_image_surface_get_height(f), commontest::kH);
      for (int x : {0, 1, 325, 648, 649}) {
        EXPECT_EQ(pixel(f, x, 250), stripPixel(3, offset + x)) << "code " << code << " frame " << frame << " x " << x;
      }
    }
  }
  // Slide 3 to slide 1 ends on the copy at the strip's end, never running
  // back over slides 2 and 1.
  EXPECT_EQ(pixel(image("0125"), 10, 250), commontest::probePixel(1, 10));
  EXPECT_EQ(pixel(image("0113"), 0, 250), commontest::probePixel(3, 13 * 26));
}

TEST_F(CarouselTest, FramesComeFromTheTimerAndTheLastStaysAsBackground) {
  commontest::useVariant(commontest::probeSlides({1, 2, 3}));
  CarouselWindow& w = open();
  const uikit::Rect area = w.Find("image_play")->rect();
  auto shown = [&](int x, int y) {
    cairo_surface_t* s = w.core().paintImage();
    const std::uint32_t p = pixel(s, area.left + x, area.top + y);
    cairo_surface_destroy(s);
    return p;
  };
  EXPECT_EQ(shown(100, 250), commontest::probePixel(1, 100));  // "FirstFrame"

  ASSERT_TRUE(w.carousel->Transition(1, 2, 50));  // slide 1 to slide 2
  EXPECT_EQ(w.carousel->CurrentFrame(), 1);       // the first frame at once
  EXPECT_EQ(shown(100, 250), commontest::probePixel(1, 126));
  uikit::TestDriver::advanceClock(49ms);
  EXPECT_EQ(w.carousel->CurrentFrame(), 1);  // not before the pace
  uikit::TestDriver::advanceClock(1ms);
  EXPECT_EQ(w.carousel->CurrentFrame(), 2);
  uikit::TestDriver::advanceClock(50ms * 11);
  EXPECT_EQ(w.carousel->CurrentFrame(), 13);
  EXPECT_EQ(shown(100, 250), commontest::probePixel(1, 13 * 26 + 100));
  uikit::TestDriver::advanceClock(50ms * 12);
  EXPECT_EQ(w.carousel->CurrentFrame(), 25);
  EXPECT_FALSE(w.carousel->Animating());
  uikit::TestDriver::advanceClock(500ms);
  EXPECT_EQ(w.carousel->CurrentFrame(), 25);

  // A later repaint (as after a minimise) shows slide 2, not "FirstFrame";
  // the dots stay painted over it.
  EXPECT_EQ(shown(100, 250), commontest::probePixel(2, 100));
  const uikit::Rect dot = w.Find("image_play_option1")->rect();
  cairo_surface_t* s = w.core().paintImage();
  EXPECT_NE(pixel(s, dot.left + 3, dot.top + 3), stripPixel(3, kW + dot.left + 3 - area.left));
  cairo_surface_destroy(s);
}

// The strip offset of the frame "image_play" shows now (-1: no frame).
int shownOffset(CarouselWindow& w) {
  const std::string& bk = w.Find("image_play")->bkImage();
  const std::size_t at = bk.find("file='");
  if (at == std::string::npos || bk.size() < at + 10) return -1;
  const std::string name = bk.substr(at + 6, 4);
  const int code = std::stoi(name.substr(0, 2)), frame = std::stoi(name.substr(2, 2));
  const auto offsets = SlideCarousel::OffsetsFor(code, 3);
  return offsets ? SlideCarousel::FrameOffset(*offsets, frame) : -1;
}

// A dot chosen while the slides move (the owner asks for the step from the
// slide the running move goes to): the running move goes on to its slide
// and the new one starts there, so no frame jumps further than one step of
// a move over two slides (52 pixels) and the last request is where it ends.
TEST_F(CarouselTest, ATransitionAskedDuringAnotherFollowsItWithoutAJump) {
  commontest::useVariant(commontest::probeSlides({1, 2, 3}));
  CarouselWindow& w = open();
  struct Request {
    int from, to;
    int afterFrames;  // frames shown since the request before
  };
  struct Case {
    const char* what;
    std::vector<Request> requests;
    int endOffset;
  } cases[] = {
      {"slide 1 to 2, then on to 3", {{1, 2, 0}, {2, 0, 5}}, 2 * kW},
      {"slide 1 to 2, then back to 1", {{1, 2, 0}, {2, 1, 13}}, 0},
      {"slide 1 over 2 to 3, then on to the copy of 1", {{1, 0, 0}, {0, 1, 3}}, 3 * kW},
      {"three dots during one move: the last counts", {{1, 2, 0}, {2, 0, 4}, {0, 1, 2}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Back to slide 1 without a move.
    w.carousel->Stop();
    std::vector<int> offsets;
    for (const Request& r : c.requests) {
      for (int i = 0; i < r.afterFrames; ++i) {
        uikit::TestDriver::advanceClock(50ms);
        offsets.push_back(shownOffset(w));
      }
      ASSERT_TRUE(w.carousel->Transition(r.from, r.to, 50));
      offsets.push_back(shownOffset(w));
    }
    for (int i = 0; i < 80 && w.carousel->Animating(); ++i) {
      uikit::TestDriver::advanceClock(50ms);
      offsets.push_back(shownOffset(w));
    }
    EXPECT_FALSE(w.carousel->Animating());
    ASSERT_FALSE(offsets.empty());
    EXPECT_EQ(offsets.back(), c.endOffset);
    for (std::size_t i = 1; i < offsets.size(); ++i)
      EXPECT_LE(std::abs(offsets[i] - offsets[i - 1]), 52)
          << "frame " << i << ": " << offsets[i - 1] << " to " << offsets[i];
  }
}

TEST_F(CarouselTest, StopEndsATransitionWhereItIs) {
  commontest::useVariant(commontest::probeSlides({1, 2, 3}));
  CarouselWindow& w = open();
  ASSERT_TRUE(w.carousel->Transition(0, 1, 50));
  uikit::TestDriver::advanceClock(50ms * 3);
  // A request waiting for the running move goes with it.
  ASSERT_TRUE(w.carousel->Transition(1, 2, 50));
  w.carousel->Stop();
  uikit::TestDriver::advanceClock(50ms * 30);
  EXPECT_EQ(w.carousel->CurrentFrame(), 4);
  EXPECT_FALSE(w.carousel->Animating());
  EXPECT_NE(w.Find("image_play")->bkImage().find("'0104'"), std::string::npos);
  EXPECT_FALSE(image("1201"));
}

TEST_F(CarouselTest, CodesWithoutMovementAndOneSlideDoNothing) {
  commontest::useVariant(commontest::probeSlides({1, 2, 3}));
  CarouselWindow& w = open();
  for (int code : {0, 11, 22, 3, 13, 30, 99}) {
    EXPECT_FALSE(w.carousel->Transition(code / 10, code % 10, 50)) << code;
  }
  EXPECT_FALSE(image(SlideCarousel::FrameName(11, 1)));
  w.carousel.reset();
  w.Close();
  host().pump();
  window_ = nullptr;

  commontest::useVariant(commontest::probeSlides({1}));
  CarouselWindow& one = open();
  EXPECT_EQ(count_, 1);
  EXPECT_FALSE(one.carousel->Transition(1, 2, 50));
  EXPECT_FALSE(image("1201"));
  EXPECT_EQ(one.Find("image_play")->bkImage().find("FirstFrame") != std::string::npos, true);
}

TEST_F(CarouselTest, TwoSlidesEndCode21OnTheCopyAtTwoWidths) {
  commontest::useVariant(commontest::probeSlides({1, 2}));
  open();
  ASSERT_EQ(count_, 2);
  EXPECT_EQ(cairo_image_surface_get_width(image("Merge")), 3 * kW);
  runTransition(2, 1);
  EXPECT_EQ(pixel(image("2125"), 5, 250), commontest::probePixel(1, 5));  // the copy at 2W
  EXPECT_EQ(SlideCarousel::FrameOffset(*SlideCarousel::OffsetsFor(21, 2), 25), 2 * kW);
  runTransition(0, 2);  // back from the copy to slide 2
  EXPECT_EQ(pixel(image("0225"), 5, 250), commontest::probePixel(2, 5));
}

// The dots can ask for code 1 (2W to 3W) while a two-slide strip is only
// 3W wide: the frames past its end must show nothing, not memory beyond it.
TEST_F(CarouselTest, FramesPastTheStripOfTwoSlidesAreEmpty) {
  commontest::useVariant(commontest::probeSlides({1, 2}));
  open();
  runTransition(0, 1);
  EXPECT_EQ(pixel(image("0101"), 0, 250), stripPixel(2, 2 * kW + 26));
  EXPECT_EQ(pixel(image("0113"), 649 - 13 * 26, 250), commontest::probePixel(1, 649));
  EXPECT_EQ(pixel(image("0113"), 650 - 13 * 26, 250), 0u);
  for (int y : {0, 150, 299}) {
    for (int x : {0, 325, 649}) EXPECT_EQ(pixel(image("0125"), x, y), 0u) << x << "," << y;
  }
}

TEST_F(CarouselTest, AGapEndsTheSlidesAndNoSlideLeavesTheAreaEmpty) {
  commontest::useVariant(commontest::probeSlides({1, 3}));
  CarouselWindow& w = open();
  EXPECT_EQ(count_, 1);
  EXPECT_EQ(cairo_image_surface_get_width(image("Merge")), 2 * kW);
  EXPECT_EQ(pixel(image("Merge"), kW + 5, 250), 0u);  // slide 3 is not in the strip
  EXPECT_FALSE(w.carousel->Transition(1, 2, 50));
  w.carousel.reset();
  w.Close();
  host().pump();
  window_ = nullptr;

  commontest::useVariant(commontest::probeSlides({}));
  CarouselWindow& none = open();
  EXPECT_EQ(count_, 0);
  EXPECT_FALSE(image("FirstFrame"));
  EXPECT_EQ(none.Find("image_play")->bkImage(), "");
  for (int code : {1, 2, 10, 12, 20, 21}) EXPECT_FALSE(none.carousel->Transition(code / 10, code % 10, 50));
  cairo_surface_t* s = none.core().paintImage();  // paints without a slide
  cairo_surface_destroy(s);
}

TEST_F(CarouselTest, CaptionBreaksOnlyAtTheFirstMark) {
  EXPECT_EQ(SlideCarousel::CaptionText("Edit{n}as you{n}want"), "Edit\nas you{n}want");
  EXPECT_EQ(SlideCarousel::CaptionText("No mark"), "No mark");
  EXPECT_EQ(SlideCarousel::CaptionText("{n}"), "\n");

  // Drawn: the height of the ink in the caption band is two lines.
  commontest::useVariant(commontest::probeSlides({1, 2, 3}));
  open({"Wide{n}Tall{n}Text", "Wide Tall Text", "Wide\nTall\nText"});
  auto inkRows = [&](int slide) {
    cairo_surface_t* strip = image("Merge");
    int top = -1, bottom = -1;
    for (int y = 0; y < commontest::kBandBottom; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (pixel(strip, (slide - 1) * kW + x, y) != commontest::kBand) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
      }
    }
    return top < 0 ? 0 : bottom - top + 1;
  };
  const int one = inkRows(2);
  const int two = inkRows(1);
  const int three = inkRows(3);  // real line breaks: three lines
  EXPECT_GT(one, 8);
  EXPECT_GT(three, two + 10);
  EXPECT_GT(two, one + 10) << "the first {n} breaks the line";
  EXPECT_NEAR(two, (one + three) / 2.0, 3) << "the second {n} stays text";
}

TEST_F(CarouselTest, CaptionsAreWhiteOnlyForSoftware10) {
  commontest::useVariant(commontest::probeSlides({1, 2, 3}));
  for (int softwareId : {0, 10, 11}) {
    open({"Caption", "Caption", "Caption"}, 0, softwareId);
    cairo_surface_t* strip = image("Merge");
    int light = 0, dark = 0;
    for (int y = 40; y < 140; ++y) {
      for (int x = 30; x < kW - 30; ++x) {
        const std::uint32_t p = pixel(strip, x, y) & 0xFFu;
        light += p > 0xC0 ? 1 : 0;
        dark += p < 0x60 ? 1 : 0;
      }
    }
    if (softwareId == 10) {
      EXPECT_GT(light, 50);
      EXPECT_EQ(dark, 0);
    } else {
      EXPECT_GT(dark, 50) << softwareId;
      EXPECT_EQ(light, 0) << softwareId;
    }
    window_->carousel.reset();
    window_->Close();
    host().pump();
    window_ = nullptr;
  }
  EXPECT_EQ(SlideCarousel::CaptionColor(10), 0xFFFFFFFFu);
  EXPECT_EQ(SlideCarousel::CaptionColor(0), 0xFF4A4A4Au);
}

TEST_F(CarouselTest, CaptionFacesAndEveryScriptHasItsGlyphs) {
  EXPECT_EQ(SlideCarousel::CaptionFace(1), "Meiryo UI");
  EXPECT_EQ(SlideCarousel::CaptionFace(11), "batang");
  for (int i : {3, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(SlideCarousel::CaptionFace(i), "Times New Roman") << i;
  for (int i : {0, 2, 10, 12, 13, 14, 15}) EXPECT_EQ(SlideCarousel::CaptionFace(i), "Microsoft YaHei") << i;

  for (const char* file : {"japanese", "korean", "arabic", "hindi", "russian", "chinese"}) {
    const int index = language::indexOf(file);
    ASSERT_GE(index, 0) << file;
    uikit::FontTable fonts;
    fonts.add(0, SlideCarousel::CaptionFont(index, true), true);
    for (int n = 1; n <= 3; ++n) {
      const std::string text = language::LoadLanguageText("install_page", "anima_text_" + std::to_string(n), index);
      ASSERT_FALSE(text.empty()) << file << " " << n;
      EXPECT_EQ(uikit::TextPainter::unknownGlyphs(fonts, SlideCarousel::CaptionText(text),
                                                  SlideCarousel::CaptionStyle(index, 0, 0), 590),
                0)
          << file << " caption " << n;
    }
  }
}

// The slide area is shown unscaled; measured before its page was shown it
// takes the whole slide rather than a pixel of it.
TEST_F(CarouselTest, TheSlideAreaShowsTheFrameUnscaled) {
  commontest::useVariant(commontest::probeSlides({1, 2, 3}));
  CarouselWindow& w = open();
  const uikit::Rect area = w.Find("image_play")->rect();
  EXPECT_EQ(w.Find("image_play")->bkImage(), "file='FirstFrame' source='0,0," + std::to_string(area.width()) + "," +
                                                 std::to_string(area.height()) + "'");
  w.carousel.reset();
  w.Close();
  host().pump();

  window_ = new CarouselWindow;  // the welcome page: the slide area never laid out
  ASSERT_TRUE(window_->Create(nullptr, "Carousel"));
  window_->core().layoutIfNeeded();
  ASSERT_TRUE(window_->Find("image_play")->rect().empty());
  window_->carousel = std::make_unique<SlideCarousel>(*window_);
  EXPECT_EQ(window_->carousel->Start(0, 0), 3);
  EXPECT_EQ(window_->Find("image_play")->bkImage(), "file='FirstFrame' source='0,0,650,300'");
}

TEST_F(CarouselTest, ASecondAttemptKeepsTheFirstStrip) {
  commontest::useVariant(commontest::probeSlides({1, 2, 3}));
  CarouselWindow& w = open();
  cairo_surface_t* strip = image("Merge");
  runTransition(1, 2);
  cairo_surface_t* frame = image("1213");
  w.carousel = std::make_unique<SlideCarousel>(w);  // Try again
  EXPECT_EQ(w.carousel->Start(0, 0), 3);
  EXPECT_EQ(image("Merge"), strip);
  runTransition(1, 2);
  EXPECT_EQ(image("1213"), frame);  // made once, reused
  EXPECT_EQ(pixel(image("1225"), 7, 250), commontest::probePixel(2, 7));
}

}  // namespace
