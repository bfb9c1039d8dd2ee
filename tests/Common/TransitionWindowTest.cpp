// The transition window on the headless host with the real skin package:
// the frame loop, the version text, the real test product started through
// the launcher, the box when it cannot start, and the one way out through
// the program's end callback.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "../system/RecordingEventSink.h"
#include "Common/CAlientWnd.h"
#include "SkinVariant.h"
#include "TestSupport.h"
#include "language/LanguageText.h"
#include "uikit/frame/TestDriver.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/host/HeadlessHost.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The two parts are joined without a separator, so the macro has to end in a slash.
const std::string kProduct = std::string(QM_TESTPRODUCT_DIR) + "BrevioVideoEditor.exe";

// Each test gets its own temporary folder with a copy of the product, a headless host and a record
// file. The tests register their hooks first and then call ShowTransition, which blocks until the
// window has ended.
class TransitionWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    commontest::useRealPackage();
    std::string error;
    ASSERT_TRUE(uikit::UiApplication::init(uikit::UiApplication::HostKind::Headless, error)) << error;
    host().setIdleLimit(5000ms);
    const std::string folder = dir_.path() + "Brevio Video Editor/";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(kProduct, folder + "BrevioVideoEditor.exe");
    // The quotes are part of the command line: the path holds spaces and must stay one argument.
    product_ = "\"" + folder + "BrevioVideoEditor.exe\"";
  }
  void TearDown() override {
    // Work still queued has to run while the host exists; after the shutdown there is none to
    // pump.
    host().pump();
    uikit::UiApplication::shutdown();
  }
  static uikit::HeadlessHost& host() { return dynamic_cast<uikit::HeadlessHost&>(uikit::UiApplication::host()); }

  // The callback keeps a reference to `exits`, which must therefore outlive the window. The tests
  // neither delete the returned pointer nor use it after ShowTransition.
  CAlientWnd* make(const std::string& program, int seconds, std::vector<int>& exits) {
    return new CAlientWnd(program, "10.2.3.456", "Brevio Video Editor", seconds, 0, events_,
                          [&exits](int code) { exits.push_back(code); });
  }

  // Must stay above `record_`: members are initialised in the order of declaration, and `record_`
  // asks this one for its path.
  qmtest::TempDir dir_;
  qmtest::ScopedEnv record_{"QM_TESTPRODUCT_RECORD", dir_.file("ran.txt")};
  RecordingEventSink events_;
  std::string product_;
};

// The third dot goes together with what follows it, so "..." leaves "..". With fewer than three
// dots the text stays whole.
TEST(TransitionWindowText, VersionIsCutBeforeItsThirdDot) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"10.2.3.456", "10.2.3"},
               {"1.2.3.4", "1.2.3"},
               {"2.0", "2.0"},
               {"1.2.3", "1.2.3"},
               {"", ""},
               {"...", ".."},
               {"1.2.3.4.5", "1.2.3"},
               {"7", "7"}};
  for (const auto& c : cases) EXPECT_EQ(CAlientWnd::CutVersion(c.in), c.out) << c.in;
}

// A Gif_duration of "-3" once meant a wait of about 49 days; a huge one
// overflows the milliseconds. Both are held to 0..60 s.
TEST(TransitionWindowText, DisplaySecondsAreHeldToAMinute) {
  // 4294967293 is -3 read as an unsigned 32-bit number; as a long long it is simply too large and
  // gives 60, not 0.
  const struct {
    long long in;
    int out;
  } cases[] = {{3, 3},   {0, 0},   {-3, 0},          {-2147483647LL - 1, 0},
               {60, 60}, {61, 60}, {2147483647, 60}, {4294967293LL, 60}};
  for (const auto& c : cases) EXPECT_EQ(CAlientWnd::ClampDisplaySeconds(c.in), c.out) << c.in;
  RecordingEventSink events;
  for (const auto& c : cases) {
    // The constructor takes an int. Cast to it, 4294967293 would turn into -3 and give 0 seconds
    // instead of the 60 in its row.
    if (c.in < -2147483647LL - 1 || c.in > 2147483647) continue;
    CAlientWnd w("\"/nonexistent\"", "1", "t", static_cast<int>(c.in), 0, events, nullptr);
    EXPECT_EQ(w.DisplaySeconds(), c.out) << c.in;
  }
}

TEST_F(TransitionWindowTest, StartsTheProductWaitsAndEndsThroughTheCallback) {
  std::vector<int> exits;
  CAlientWnd* w = make(product_, 1, exits);
  std::string version, title, shownFrame;
  // Registered before ShowTransition, because the window is gone again when that call returns.
  uikit::TestDriver::whenOpen("CALIENTWND_UI_Frame", [&](uikit::WindowFrame& open) {
    auto& t = dynamic_cast<CAlientWnd&>(open);
    version = t.VersionText();
    shownFrame = open.Find("foreImage")->bkImage();
  });
  const auto began = Clock::now();
  w->ShowTransition();  // returns once the end callback has returned
  const auto took = Clock::now() - began;

  // Comparing the whole list also proves that the callback ran exactly once.
  EXPECT_EQ(exits, std::vector<int>{0});
  EXPECT_GE(took, 1s) << "the card stays for the display seconds";
  EXPECT_LT(took, 30s);
  EXPECT_EQ(version, "10.2.3");
  // The product is a process of its own and may write its record later than the window closes,
  // hence the wait.
  EXPECT_NE(qmtest::waitForFileContent(dir_.file("ran.txt")).find("ran pid="), std::string::npos);
  EXPECT_TRUE(host().asked().empty());
  EXPECT_TRUE(events_.events().empty());
  EXPECT_EQ(uikit::WindowFrame::FindWindow("CALIENTWND_UI_Frame"), nullptr);
}

// There are 21 images, bg00 to bg20, and each 50 ms step shows the next: entry 20 is bg20, entry
// 21 is bg00 again. The 23 steps advance the test clock by 1150 ms, far below the 60 display
// seconds, so the window is still open when Escape is pressed.
TEST_F(TransitionWindowTest, FramesLoopFromBg20BackToBg00) {
  host().useTestClock();
  std::vector<int> exits;
  CAlientWnd* w = make(product_, 60, exits);
  std::vector<std::string> frames;
  uikit::TestDriver::whenOpen("CALIENTWND_UI_Frame", [&](uikit::WindowFrame& open) {
    uikit::Control* fore = open.Find("foreImage");
    for (int i = 0; i < 23; ++i) {
      uikit::TestDriver::advanceClock(50ms);
      frames.push_back(fore->bkImage());
    }
    // Cut short: the installer still ends through the end message.
    uikit::TestDriver(open).pressKey(uikit::Key::Escape);
  });
  // Clock is the real steady clock, not the test clock, so this measures how long the call truly
  // blocks.
  const auto began = Clock::now();
  w->ShowTransition();
  EXPECT_LT(Clock::now() - began, 30s) << "Escape must not wait out the 60 seconds";
  // Fatal on a mismatch, since the lines below index into the list.
  ASSERT_EQ(frames.size(), 23u);
  EXPECT_EQ(frames[0], "skin/gif/bg00.png");
  EXPECT_EQ(frames[1], "skin/gif/bg01.png");
  EXPECT_EQ(frames[20], "skin/gif/bg20.png");
  EXPECT_EQ(frames[21], "skin/gif/bg00.png");
  EXPECT_EQ(frames[22], "skin/gif/bg01.png");
  EXPECT_EQ(exits, std::vector<int>{0});
}

// The display time is 60 seconds, so a window that still waited after the failed start would break
// the 30 second limit. The exit code is 0 here too.
TEST_F(TransitionWindowTest, AProductThatCannotStartShowsTheBoxThenEnds) {
  std::vector<int> exits;
  CAlientWnd* w = make("\"" + dir_.path() + "missing/BrevioVideoEditor.exe\"", 60, exits);
  const auto began = Clock::now();
  w->ShowTransition();
  EXPECT_LT(Clock::now() - began, 30s) << "no display time after a failed start";
  EXPECT_EQ(exits, std::vector<int>{0});
  ASSERT_EQ(host().asked().size(), 1u);
  const auto& box = host().asked()[0];
  EXPECT_EQ(box.kind, "message");
  EXPECT_EQ(box.owner, "");
  EXPECT_EQ(box.caption, "");
  EXPECT_EQ(box.text, language::LoadLanguageText("message_page", "ClickShortcutToLaunchText", 0));
  // The comparison above would also hold if both sides had loaded the same empty text; this one
  // would not.
  EXPECT_NE(box.text.find("shortcut"), std::string::npos);
  const auto sent = events_.events();
  ASSERT_EQ(sent.size(), 1u);
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the event open.
  EXPECT_EQ(sent[0].rfind("Other|StartWindowError|", 0), 0u) << sent[0];
}

// Closing from outside takes the same way out as Escape: one callback with 0, without waiting for
// the 60 seconds.
TEST_F(TransitionWindowTest, TheSystemCloseAlsoEndsTheInstaller) {
  std::vector<int> exits;
  CAlientWnd* w = make(product_, 60, exits);
  uikit::TestDriver::whenOpen("CALIENTWND_UI_Frame", [](uikit::WindowFrame& open) { open.hostCloseRequested(); });
  const auto began = Clock::now();
  w->ShowTransition();
  EXPECT_LT(Clock::now() - began, 30s);
  EXPECT_EQ(exits, std::vector<int>{0});
}

}  // namespace
