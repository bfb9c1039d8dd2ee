// The main window on the headless host, over a real session whose service
// cannot be reached: its start-up, the panel, the licence box, the keys,
// closing in both modes, the folder picker, the progress display and the
// languages, with the analytics hits the collector would see.
#include <algorithm>
#include <future>

#include "WindowTestSupport.h"
#include "install/MessageKind.h"
#include "language/LanguageTable.h"
#include "language/LanguageText.h"
#include "uikit/controls/Combo.h"
#include "uikit/controls/ListItem.h"
#include "uikit/controls/Progress.h"
#include "uikit/core/Input.h"

namespace {

using windowtest::GatedService;
using windowtest::MainWindowTest;
using windowtest::pumpUntil;

int height(InstallUIMainWnd& w) {
  return w.GetWindowRect().height();
}

// `first` was sent, and before `then` (which was sent too).
void expectBefore(const std::vector<std::string>& hits, const std::string& first, const std::string& then) {
  // std::find stops at the first match, so for a hit sent twice only its first sending counts. The
  // check on `then` is needed on its own: were it missing, b would be end() and EXPECT_LT would
  // still pass for a `first` that was sent.
  const auto a = std::find(hits.begin(), hits.end(), first), b = std::find(hits.begin(), hits.end(), then);
  EXPECT_NE(a, hits.end()) << first << " was not sent";
  EXPECT_NE(b, hits.end()) << then << " was not sent";
  EXPECT_LT(a, b) << first << " came after " << then;
}

TEST_F(MainWindowTest, StartsInTheUsersLanguageAfterTheSessionsOwnEvents) {
  qmtest::ScopedEnv locale("LC_ALL", "es_MX.UTF-8");
  open();
  EXPECT_EQ(window->languageIndex(), 3);
  EXPECT_EQ(driver->selectedIndex("language_combox"), 3);
  EXPECT_EQ(window->Find("license_text_layout")->fixedHeight(), 1165);
  EXPECT_EQ(driver->text("install_btn"), language::LoadLanguageText("install_page", "install_btn", 3));
  EXPECT_EQ(window->GetWindowRect().width(), 650);
  EXPECT_EQ(height(*window), 360);
  const auto sent = hits();
  // A start-up language other than English is applied twice: once through
  // the list's notification, once directly.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "DownloaderInfo00 / LanguageSetting / ChangeLanguageToSpanish"), 2);
  expectBefore(sent, "CrashRate / Start / ", "Download / 1.Launch / ");
  expectBefore(sent, "DownloaderInfo00 / Country / Mexico",
               "DownloaderInfo00 / LanguageSetting / ChangeLanguageToSpanish");
}

TEST_F(MainWindowTest, EnglishIsAppliedOnce) {
  qmtest::ScopedEnv locale("LC_ALL", "en_US.UTF-8");
  open();
  EXPECT_EQ(window->languageIndex(), 0);
  EXPECT_EQ(windowtest::countOf(hits(), "DownloaderInfo00 / LanguageSetting / ChangeLanguageToEnglish"), 1);
}

TEST_F(MainWindowTest, ChoosingALanguageShowsItsLicenceAndTexts) {
  qmtest::ScopedEnv locale("LC_ALL", "en_US.UTF-8");
  open();
  driver->click("install_setting");
  ASSERT_TRUE(driver->chooseItem("language_combox", 1));
  EXPECT_EQ(window->languageIndex(), 1);
  EXPECT_EQ(window->Find("license_text_layout")->fixedHeight(), 1095);
  EXPECT_EQ(driver->text("license_text"), window->Find(language::at(1).licenceControl)->text());
  EXPECT_EQ(driver->text("browser_btn"), language::LoadLanguageText("install_page", "browser_btn", 1));
  // The links are shown again once their new texts are in place.
  driver->pump();
  EXPECT_TRUE(driver->visible("license_link"));
  EXPECT_TRUE(driver->visible("install_setting"));
  EXPECT_EQ(windowtest::countOf(hits(), "DownloaderInfo00 / LanguageSetting / ChangeLanguageToJapanese"), 1);
}

TEST_F(MainWindowTest, SelectLanguageItemTakesOnlyVisibleItems) {
  open();
  auto* list = window->Find<uikit::Combo>("language_combox");
  ASSERT_NE(list, nullptr);
  struct Case {
    std::vector<int> hidden;
    int wanted;
    int chosen;
  } cases[] = {
      {{}, 5, 5},  {{5}, 5, 0}, {{0, 5}, 5, 1}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 5, 0},
      {{}, 42, 0},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < list->itemCount(); ++i) list->itemAt(i)->setVisible(true);
    for (int i : c.hidden) list->itemAt(i)->setVisible(false);
    window->SelectLanguageItem(c.wanted);
    EXPECT_EQ(window->languageIndex(), c.chosen) << "wanted " << c.wanted;
    EXPECT_EQ(list->selectedIndex(), c.chosen);
  }
}

TEST_F(MainWindowTest, PanelOpensSwitchesAndFolds) {
  open();
  ASSERT_EQ(height(*window), 360);
  driver->click("install_setting");
  EXPECT_EQ(height(*window), 560);
  // In set_layout page 1 holds the settings and page 0 the licence. The open panel adds 200 to the
  // window's height, whichever page it shows.
  EXPECT_EQ(driver->selectedIndex("set_layout"), 1);
  driver->click("install_setting");
  EXPECT_EQ(height(*window), 360);
  // Settings, then the licence link: the panel switches and stays open;
  // the licence link again folds it.
  driver->click("install_setting");
  driver->clickLink("license_link");
  EXPECT_EQ(height(*window), 560);
  EXPECT_EQ(driver->selectedIndex("set_layout"), 0);
  driver->clickLink("license_link");
  EXPECT_EQ(height(*window), 360);
  // install_setting was clicked three times but only two hits are expected: the first and third
  // clicks opened the settings, the second folded them. The licence link adds none.
  EXPECT_EQ(windowtest::countOf(hits(), "DownloaderInfo00 / DownloadSetting / "), 2);
}

TEST_F(MainWindowTest, LicenceBoxGatesInstall) {
  open();
  ASSERT_TRUE(driver->enabled("install_btn"));
  // The box starts out ticked, so the first click withdraws the consent and the second gives it
  // back.
  driver->click("license_checkbox");
  EXPECT_FALSE(driver->enabled("install_btn"));
  EXPECT_FALSE(driver->selected("license_checkbox"));
  driver->click("license_checkbox");
  EXPECT_TRUE(driver->enabled("install_btn"));
  const auto sent = hits();
  expectBefore(sent, "DownloaderInfo00 / DisagreeTermsService / ", "DownloaderInfo / AgreeProxy / ");
}

TEST_F(MainWindowTest, EscapeDoesNothingAndTheSystemCloseQuitsAtOnce) {
  open();
  driver->pressKey(uikit::Key::Escape);
  driver->pump();
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_FALSE(window->quitRequested());
  // This close does not go through closebtn: no question is asked, the window is hidden and the
  // session is told to stop, all before the call returns.
  window->hostCloseRequested();  // Alt+F4, the window manager's close
  EXPECT_TRUE(window->quitRequested());
  EXPECT_FALSE(window->IsWindowVisible());
  EXPECT_TRUE(session_->stopRequested());
}

TEST_F(MainWindowTest, CloseAsksFirstUntilTheRoadHasEnded) {
  open();
  // No: back to the window.
  std::string question;
  // The handler must be registered before the click, since it is what answers the box once that
  // opens. It reads the text first, because pressing a button closes the box.
  uikit::TestDriver::whenOpen("MESSAGEBOX_UI_Frame", [&](uikit::WindowFrame& box) {
    question = uikit::TestDriver(box).text("msg_describe");
    uikit::TestDriver(box).click("btn_no");
  });
  driver->click("closebtn");
  driver->pump();
  EXPECT_EQ(question, language::LoadLanguageText("message_page", "CancelDesText", 0));
  EXPECT_FALSE(window->quitRequested());
  // Yes: the program leaves.
  uikit::TestDriver::whenOpen("MESSAGEBOX_UI_Frame",
                              [](uikit::WindowFrame& box) { uikit::TestDriver(box).click("btn_yes"); });
  driver->click("closebtn");
  driver->pump();
  EXPECT_TRUE(window->quitRequested());
  // The hit belongs to the click on closebtn and not to the answer, so the refused close and the
  // confirmed one both count.
  EXPECT_EQ(windowtest::countOf(hits(), "DownloaderInfo / CloseDownloadWindow / "), 2);
}

TEST_F(MainWindowTest, AfterTheRoadCloseQuitsWithoutAsking) {
  open();
  window->EnterFinishState(true);
  EXPECT_EQ(window->closeMode(), 1);
  EXPECT_EQ(driver->selectedIndex("main_tablayout"), 0);
  bool asked = false;
  uikit::TestDriver::whenOpen(
      "MESSAGEBOX_UI_Frame",
      [&](uikit::WindowFrame& box) {
        asked = true;
        box.Close();
      },
      50);
  driver->click("closebtn");
  driver->pump();
  EXPECT_FALSE(asked);
  EXPECT_TRUE(window->quitRequested());
  EXPECT_EQ(windowtest::countOf(hits(), "DownloaderInfo / CloseInstallCompleteWindow / "), 1);
}

TEST_F(MainWindowTest, BrowseAppendsTheBrandFolderUnlessThePickHoldsIt) {
  open();
  struct Case {
    // The rows run in order on one window, and the last depends on the one before it: a cancelled
    // pick must leave the /opt/apps/Brevio already in the field. A pick that ends in a slash must
    // not get a second one.
    std::optional<std::string> picked;
    std::string field;
  } cases[] = {
      {"/", "/Brevio"},
      {"/opt/Brevio Suite", "/opt/Brevio Suite"},
      {"/opt/apps", "/opt/apps/Brevio"},
      {"/opt/apps/", "/opt/apps/Brevio"},
      {std::nullopt, "/opt/apps/Brevio"},  // cancel: nothing changes
  };
  int picks = 0;
  for (const Case& c : cases) {
    // The picker's answer has to be set before browser_btn is clicked, as nobody is there to
    // choose a folder on the headless host.
    windowtest::headless().scriptFolder(c.picked);
    driver->click("install_setting");
    // install_setting toggles the panel. If the round before left it open, the first click has
    // just folded it, and this second click opens it again.
    if (driver->selectedIndex("set_layout") != 1 || height(*window) != 560) driver->click("install_setting");
    ASSERT_TRUE(driver->click("browser_btn"));
    picks += c.picked ? 1 : 0;
    EXPECT_EQ(driver->text("install_file_path_edit"), c.field) << c.picked.value_or("cancel");
  }
  const auto sent = hits();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "DownloaderInfo / ClickBrowse / "), 5);
  // Five clicks on Browse give four path hits, as the cancelled pick sends none. "/opt/apps/"
  // counts although it leaves the field as it was.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "DownloaderInfo00 / DownloadPath / "), picks);
}

TEST_F(MainWindowTest, ProgressShowsThePercentageOfTheDownloadersType) {
  qmtest::ScopedEnv locale("LC_ALL", "en_US.UTF-8");
  open();
  // The figures below hold for downloader type 3 only, so the test stops here if the session has
  // another type.
  ASSERT_EQ(session_->configuration().Downloader_type, 3);
  struct Case {
    std::int64_t downloaded, total;
    // The rows fit 10 + 80 * downloaded / total, kept between 10 and 90. For 374 of 1000 that is
    // 10 + 29.92 = 39.92: the bar cuts it to 39 while the label rounds it to 40. A total of 0 must
    // give 10 and not a division by zero.
    int bar;
    const char* shown;
  } cases[] = {
      {500, 1000, 50, "50%"},   // type 3: half is 50 %
      {374, 1000, 39, "40%"},   // 39.92, rounded in the label
      {0, 0, 10, "10%"},        // nothing known yet
      {2000, 1000, 90, "90%"},  // more than the total never passes 90
      {-5, 1000, 10, "10%"},
  };
  for (const Case& c : cases) {
    window->UpdateDownloadProgress(c.downloaded, c.total, "", "");
    EXPECT_EQ(window->Find<uikit::Progress>("install_progress")->value(), c.bar) << c.downloaded << "/" << c.total;
    EXPECT_NE(driver->text("install_label").find(c.shown), std::string::npos) << driver->text("install_label");
  }
}

TEST_F(MainWindowTest, ABlankFolderIsRefusedAsAnInvalidPath) {
  open();
  driver->click("install_setting");
  auto* edit = window->Find("install_file_path_edit");
  edit->setText("   ");
  std::string shown;
  uikit::TestDriver::whenOpen("MESSAGEBOX_UI_Frame", [&](uikit::WindowFrame& box) {
    shown = uikit::TestDriver(box).text("msg_describe");
    uikit::TestDriver(box).click("btn_yes");
  });
  ASSERT_TRUE(driver->click("install_btn"));
  // Both conditions are needed: installRunning() is also false before the install has begun, so
  // only the text noted by the handler shows that the refusal has happened.
  ASSERT_TRUE(pumpUntil([&] { return !window->installRunning() && !shown.empty(); }));
  EXPECT_EQ(shown, language::LoadLanguageText("message_page", "PathErrorDesText", 0));
  EXPECT_EQ(driver->selectedIndex("main_tablayout"), 0);
  // The refused text stays as typed, neither trimmed nor replaced by a default folder.
  EXPECT_EQ(driver->text("install_file_path_edit"), "   ");
}

TEST_F(MainWindowTest, InstallPressedBeforeTheConfigurationWaitsForIt) {
  std::promise<void> open_;
  // get_future() may be called only once per promise. share() makes the future copyable, so the
  // factory and the service it creates can hold the same gate.
  std::shared_future<void> gate = open_.get_future().share();
  makeClient = [gate] {
    // The deleter casts back to the concrete class, so the future member is destroyed whatever
    // destructor IWebLog has.
    return ServiceClientPtr(new GatedService(gate), [](IWebLog* c) { delete static_cast<GatedService*>(c); });
  };
  // Waiting for the start here would mean waiting on the gate, which opens only further down.
  open(/*waitForStart=*/false);
  // The window is up and takes clicks while the service has not answered.
  ASSERT_FALSE(window->sessionStarted());
  // Two clicks leave the box ticked, so Install stays available, and they produce a disagree and
  // an agree hit while the session has not started.
  driver->click("license_checkbox");
  driver->click("license_checkbox");
  ASSERT_TRUE(driver->click("install_btn"));
  driver->pump();
  // The press is remembered: the button is already disabled, though no install runs and the first
  // page is still shown.
  EXPECT_FALSE(driver->enabled("install_btn"));
  EXPECT_FALSE(window->installRunning());
  EXPECT_EQ(driver->selectedIndex("main_tablayout"), 0);
  open_.set_value();
  // Once the configuration is there the Install goes on by itself.
  ASSERT_TRUE(pumpUntil([&] { return driver->selectedIndex("main_tablayout") == 1; }));
  const auto sent = hits();
  // The clicks came before the session had started, yet their hits must follow the launch hit, and
  // in the order in which they were made.
  expectBefore(sent, "Download / 1.Launch / ", "DownloaderInfo00 / DisagreeTermsService / ");
  expectBefore(sent, "DownloaderInfo / AgreeProxy / ", "DownloaderInfo00 / ClickInstall001 / ");
}

TEST_F(MainWindowTest, DotsAdvanceEverySlideIntervalOnTheInstallPage) {
  open();
  // The slide timer runs on the test clock.
  uikit::TestDriver::advanceClock(std::chrono::milliseconds(0));
  window->ShowInstallPage();
  EXPECT_TRUE(driver->selected("image_play_option1"));
  // One interval is 7000 ms. At 6900 the first dot still stands, and 200 more make 7100, just past
  // the change. The next steps reach 14100 and 21100, keeping the 100 ms margin, and the third
  // change wraps round to the first dot.
  uikit::TestDriver::advanceClock(std::chrono::milliseconds(6900));
  EXPECT_TRUE(driver->selected("image_play_option1"));
  uikit::TestDriver::advanceClock(std::chrono::milliseconds(200));
  EXPECT_TRUE(driver->selected("image_play_option2"));
  uikit::TestDriver::advanceClock(std::chrono::milliseconds(7000));
  EXPECT_TRUE(driver->selected("image_play_option3"));
  uikit::TestDriver::advanceClock(std::chrono::milliseconds(7000));
  EXPECT_TRUE(driver->selected("image_play_option1"));
  // The end of the road stops the slides.
  window->EnterFinishState(true);
  // 15000 ms hold two more changes, which would select the third dot if the timer still ran.
  uikit::TestDriver::advanceClock(std::chrono::milliseconds(15000));
  EXPECT_TRUE(driver->selected("image_play_option1"));
}

}  // namespace
