// Small faults of the main window, each a table of the cases that show it:
// the white text of disabled buttons, a direct start whose program cannot
// be started, and an Install pressed while the configuration is on its way.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <future>

#include "WindowTestSupport.h"
#include "language/LanguageText.h"
#include "log/Log.h"
#include "platform/Settings.h"
#include "uikit/controls/Option.h"
#include "uikit/core/Accessibility.h"
#include "uikit/host/HeadlessWindow.h"

namespace {

using windowtest::MainWindowTest;
using windowtest::pumpUntil;

double brightness(std::uint32_t argb) {
  return (((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF)) / 3.0;
}

std::uint32_t pixelOf(cairo_surface_t* s, int x, int y) {
  const auto* row = reinterpret_cast<const std::uint32_t*>(
      cairo_image_surface_get_data(s) + static_cast<std::ptrdiff_t>(cairo_image_surface_get_stride(s)) * y);
  return row[x];
}

// A disabled button's text is white, as InitWindow sets it, not the kit's grey:
// the pixels its words change are all lighter than the button's face.
TEST_F(MainWindowTest, DisabledButtonsShowWhiteText) {
  open();
  struct Case {
    const char* control;
    int page;  // item of "page_layout" that holds it
  } cases[] = {{"install_btn", 0}, {"start_app", 1}};
  EXPECT_EQ(window->core().attributes().disabledFontColor, 0xFFFFFFFFu);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    window->Find<uikit::TabLayout>("page_layout")->selectItem(c.page);
    uikit::Control* button = window->Find(c.control);
    button->setEnabled(false);
    const std::string words = button->text().empty() ? "Start" : button->text();
    button->setText("");
    cairo_surface_t* face = window->core().paintImage();
    button->setText(words);
    cairo_surface_t* shown = window->core().paintImage();
    const uikit::Rect r = button->rect();
    const double faceBrightness = brightness(pixelOf(face, r.left + r.width() / 2, r.top + 3));
    int textPixels = 0, darker = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        if (pixelOf(face, x, y) == pixelOf(shown, x, y)) continue;
        ++textPixels;
        darker += brightness(pixelOf(shown, x, y)) < faceBrightness;
      }
    }
    cairo_surface_destroy(face);
    cairo_surface_destroy(shown);
    EXPECT_GT(textPixels, 20);
    EXPECT_EQ(darker, 0) << "of " << textPixels << " text pixels";
    button->setEnabled(true);
  }
}

// Start with the .NET rule (the product asks for a runtime this machine
// lacks: no transition window, the product directly) when the product cannot
// be started: the start is still attempted, so the failure is logged and
// reported as "StartWindowError" with its code, then the shortcut notice.
TEST_F(MainWindowTest, ADirectStartThatFailsIsLoggedAndReported) {
  struct Case {
    const char* what;
    bool programThere;  // there, but not a program it may start
    int code;
  } cases[] = {{"nothing installed", false, ENOENT}, {"not a program", true, EACCES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    window->Find<uikit::TabLayout>("page_layout")->selectItem(1);  // the finish part, as the road leaves it
    window->EnterFinishState(true);
    const std::string folder = window->GetInstallFolder();
    std::filesystem::create_directories(folder);
    qmtest::writeFile(folder + "/NetFrameCheck.db", "[Settings]\nNetFrameworkVersion=99.0.0.0\n");
    if (c.programThere) {
      qmtest::writeFile(folder + "/" + session_->configuration().Process_name, "not a program");
      ::chmod((folder + "/" + session_->configuration().Process_name).c_str(), 0644);
    }
    qm::log::LogCapture log;
    ASSERT_TRUE(driver->click("start_app"));
    driver->pump();
    EXPECT_TRUE(log.contains("CreateProcess failed (" + std::to_string(c.code) + ")"));
    EXPECT_EQ(windowtest::countOf(hits(), "Other / StartWindowError / " + std::to_string(c.code)), 1);
    const auto& asked = windowtest::headless().asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().text, language::withoutMarkup(language::LoadLanguageText(
                                     "message_page", "ClickShortcutToLaunchText", window->languageIndex())));
    EXPECT_TRUE(window->quitRequested());
    std::filesystem::remove_all(folder);
    TearDown();
    SetUp();
    window = nullptr;
  }
}

// An Install pressed before the configuration arrived says it is preparing
// (its text, a busy state readers hear) and waits as long as the
// configuration may take by design, no longer.
TEST_F(MainWindowTest, AnInstallThatWaitsForTheConfigurationSaysSoAndGivesUp) {
  const auto limit = mainwnd::configurationWaitLimit(kConfigurationServerAttempts,
                                                     platform::settingMs(platform::settings::kTestWeblogRequestMs));
  ASSERT_EQ(limit, std::chrono::seconds(108));
  struct Case {
    const char* what;
    std::chrono::milliseconds answerAfter;
    bool installs;
  } cases[] = {{"the configuration arrives in time", limit - std::chrono::seconds(1), true},
               {"the wait gives up at the limit", limit + std::chrono::seconds(1), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::promise<void> answer;
    std::shared_future<void> gate = answer.get_future().share();
    makeClient = [gate] {
      return ServiceClientPtr(new qmtest::FakeServiceClient(gate),
                              [](IWebLog* client) { delete static_cast<qmtest::FakeServiceClient*>(client); });
    };
    open(/*waitForStart=*/false);
    uikit::TestDriver::advanceClock(std::chrono::milliseconds(0));  // timers on the test clock
    const std::string install = language::LoadLanguageText("install_page", "install_btn", 0);
    ASSERT_TRUE(driver->click("install_btn"));
    uikit::Control* button = window->Find("install_btn");
    EXPECT_EQ(driver->text("install_btn"), language::LoadLanguageText("install_page", "install_preparing", 0));
    EXPECT_TRUE(uikit::Accessibility::describe(*button).state.busy);
    EXPECT_FALSE(driver->enabled("install_btn"));
    uikit::TestDriver::advanceClock(c.answerAfter);
    if (!c.installs) {
      // Given up: Install is as it was, and a later configuration starts nothing.
      EXPECT_EQ(driver->text("install_btn"), install);
      EXPECT_FALSE(uikit::Accessibility::describe(*button).state.busy);
      EXPECT_TRUE(driver->enabled("install_btn"));
    }
    answer.set_value();
    ASSERT_TRUE(pumpUntil([&] { return window->sessionStarted(); }));
    if (c.installs) {
      EXPECT_TRUE(pumpUntil([&] { return driver->selectedIndex("main_tablayout") == 1; }));
    } else {
      pumpUntil([] { return false; }, std::chrono::milliseconds(300));
      EXPECT_EQ(driver->selectedIndex("main_tablayout"), 0);
      EXPECT_FALSE(window->installRunning());
    }
    EXPECT_FALSE(uikit::Accessibility::describe(*button).state.busy);
    TearDown();
    SetUp();
    window = nullptr;
  }
}

}  // namespace
