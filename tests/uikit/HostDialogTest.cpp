// The host's system dialogs (folder picker, plain message box), window facts
// (icon, screen, modal hint), which window a second start raises, and the test
// driver's own rules (a disabled window refuses input, acting inside a modal
// loop, timers on the test clock), all on the headless host.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "UiTestSupport.h"
#include "uikit/frame/TestDriver.h"
#include "uikit/host/HeadlessWindow.h"

using namespace std::chrono_literals;
using uikit::TestDriver;
using uikit::UiApplication;
using uikittest::RecordingWindow;

namespace {

class HostDialogTest : public uikittest::HeadlessTest {
 protected:
  RecordingWindow* open(const std::string& file, RecordingWindow* owner = nullptr,
                        const std::string& className = "TEST_UI_Frame", const std::string& title = "Test") {
    auto* w = new RecordingWindow(file, className);
    if (!w->Create(owner, title)) {
      delete w;
      return nullptr;
    }
    return w;
  }
  static uikit::HeadlessWindow* hostOf(uikit::WindowFrame* w) {
    return dynamic_cast<uikit::HeadlessWindow*>(w->hostWindow());
  }
};

TEST_F(HostDialogTest, FolderPickerAnswersFromTheScriptInOrder) {
  auto* w = open("TestMain.xml", nullptr, "TEST_UI_Frame", "Main");
  ASSERT_TRUE(w);
  w->ShowWindow();
  struct Case {
    std::optional<std::string> scripted;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {std::string("/srv/apps"), std::string("/srv/apps")},
      {std::nullopt, std::nullopt},  // Cancel
      {std::string("/tmp/Brevio Suite"), std::string("/tmp/Brevio Suite")},
  };
  for (const Case& c : cases) host().scriptFolder(c.scripted);
  bool disabledWhileOpen = true;
  host().onDialog([&](const uikit::HeadlessHost::Asked&) { disabledWhileOpen &= !hostOf(w)->isEnabled(); });
  for (const Case& c : cases) EXPECT_EQ(w->BrowseForFolder("/opt"), c.expected);
  // The script is used up: the picker answers Cancel, and says so.
  uikittest::KitLogCapture log;
  EXPECT_EQ(w->BrowseForFolder("/opt"), std::nullopt);
  EXPECT_EQ(log.count("no scripted answer"), 1);
  ASSERT_EQ(host().asked().size(), 4u);
  EXPECT_EQ(host().asked()[0].kind, "folder");
  EXPECT_EQ(host().asked()[0].owner, "Main");
  EXPECT_EQ(host().asked()[0].text, "/opt");
  EXPECT_TRUE(disabledWhileOpen) << "the window took input while the picker was open";
  EXPECT_TRUE(hostOf(w)->isEnabled());
  w->Close();
}

// A box asked for by a worker is shown by the GUI thread while the worker
// waits; the owner takes no input meanwhile and gets it back afterwards.
TEST_F(HostDialogTest, MessageBoxFromAWorkerIsShownOnTheGuiThreadWhileTheWorkerWaits) {
  auto* w = open("TestMain.xml", nullptr, "TEST_UI_Frame", "Main");
  ASSERT_TRUE(w);
  w->ShowWindow();
  const auto gui = std::this_thread::get_id();
  bool onGui = false, ownerDisabled = false;
  host().onDialog([&](const uikit::HeadlessHost::Asked&) {
    onGui = std::this_thread::get_id() == gui;
    ownerDisabled = !hostOf(w)->isEnabled();
  });
  std::atomic<bool> returned{false};
  std::thread worker([&, id = w->GetId()] {
    uikit::WindowFrame::MessageBox(id, "The product could not be started.", "");
    returned = true;
    UiApplication::post([] {});  // wakes the loop to see it
  });
  host().runUntil([&] { return returned.load(); });
  worker.join();
  ASSERT_TRUE(returned);
  ASSERT_EQ(host().asked().size(), 1u);
  const auto& asked = host().asked()[0];
  EXPECT_EQ(asked.kind, "message");
  EXPECT_EQ(asked.owner, "Main");
  EXPECT_EQ(asked.text, "The product could not be started.");
  EXPECT_EQ(asked.caption, "");
  EXPECT_TRUE(onGui);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(hostOf(w)->isEnabled());
  // Without an owner, and with an owner that has gone: a box of its own.
  host().onDialog(nullptr);
  const uikit::WindowId gone = w->GetId();
  w->Close();
  host().pump();
  uikit::WindowFrame::MessageBox(0, "a", "Setup");
  uikit::WindowFrame::MessageBox(gone, "b", "Setup");
  ASSERT_EQ(host().asked().size(), 3u);
  EXPECT_EQ(host().asked()[1].owner, "");
  EXPECT_EQ(host().asked()[2].owner, "");
}

// Once the program is ending, a worker's box is not shown and the worker is
// not left waiting.
TEST_F(HostDialogTest, MessageBoxFromAWorkerAfterTheQuitMessageReturns) {
  UiApplication::postQuitMessage(0);
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    uikit::WindowFrame::MessageBox(0, "late", "");
    returned = true;
  });
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_TRUE(host().asked().empty());
  host().resetQuit();
}

TEST_F(HostDialogTest, IconComesFromTheSkinPackage) {
  auto* w = open("TestMain.xml");
  ASSERT_TRUE(w);
  uikittest::KitLogCapture log;
  EXPECT_TRUE(w->SetIcon("skin\\Dot_On.png"));
  EXPECT_GT(hostOf(w)->iconSize().cx, 0);
  EXPECT_FALSE(w->SetIcon("skin\\no_such_icon.png"));
  EXPECT_EQ(log.count("no icon from"), 1);
  w->Close();
}

TEST_F(HostDialogTest, ScreenFactsAreThoseOfTheHost) {
  auto* w = open("TestMain.xml");
  ASSERT_TRUE(w);
  host().setScreenFacts({2560, 1440, 2});
  const uikit::ScreenFacts f = w->GetScreenFacts();
  EXPECT_EQ(f.width, 2560);
  EXPECT_EQ(f.height, 1440);
  EXPECT_EQ(f.scale, 2);
  // Centring works in layout pixels.
  EXPECT_EQ(host().screenSize().cx, 1280);
  w->Close();
}

TEST_F(HostDialogTest, ModalBoxIsMarkedModalAndItsOwnerRefusesTheDriversClicks) {
  auto* main = open("TestMain.xml");
  ASSERT_TRUE(main);
  main->ShowWindow();
  auto* box = open("Modal.xml", main, "BOX_UI_Frame");
  ASSERT_TRUE(box);
  bool boxModal = false, ownerRefused = false, boxClicked = false;
  box->onClick = [&](const uikit::Notification& n) {
    boxClicked = n.sender->name() == "btn_yes";
    box->Close(uikit::IDOK);
  };
  TestDriver::whenOpen("BOX_UI_Frame", [&](uikit::WindowFrame& open) {
    boxModal = hostOf(&open)->isModal();
    EXPECT_EQ(TestDriver::openModal(), &open);
    // A real disabled window gets no input: neither does the driver's.
    TestDriver owner(*main);
    ownerRefused = !owner.click("ok_btn") && !owner.pressKey(uikit::Key::Tab) && !owner.typeText("path_edit", "x") &&
                   !owner.chooseItem("lang_combo", 1) && !owner.hover("ok_btn");
    EXPECT_TRUE(TestDriver(open).click("btn_yes"));
  });
  EXPECT_EQ(box->ShowModal(), uikit::IDOK);
  EXPECT_TRUE(boxModal);
  EXPECT_TRUE(ownerRefused);
  EXPECT_TRUE(boxClicked);
  EXPECT_TRUE(main->events.empty()) << main->events.front();
  // With the box closed the owner takes clicks again.
  EXPECT_TRUE(TestDriver(*main).click("ok_btn"));
  EXPECT_EQ(TestDriver::openModal(), nullptr);
  main->Close();
}

TEST_F(HostDialogTest, WhenOpenGivesUpOnABoxThatNeverOpens) {
  uikittest::KitLogCapture log;
  bool ran = false;
  TestDriver::whenOpen(
      "NEVER_UI_Frame", [&](uikit::WindowFrame&) { ran = true; }, 50);
  host().pump();
  EXPECT_FALSE(ran);
  EXPECT_EQ(log.count("no window NEVER_UI_Frame opened"), 1);
}

// Timers on the test clock fire in time order and only as the test moves the
// clock; a day of a one-second timer costs no real time.
TEST_F(HostDialogTest, TimersRunOnTheTestClock) {
  auto* w = open("TestMain.xml");
  ASSERT_TRUE(w);
  std::vector<std::pair<unsigned, uikit::WParam>> seen;
  w->onMessage = [&](unsigned msg, uikit::WParam id) {
    if (msg == uikit::WM_TIMER) seen.push_back({msg, id});
  };
  TestDriver::advanceClock(0ms);  // switches to the test clock
  w->SetTimer(1, 300);
  w->SetTimer(2, 1000);
  host().pump();
  EXPECT_TRUE(seen.empty());
  std::this_thread::sleep_for(20ms);
  host().pump();
  EXPECT_TRUE(seen.empty()) << "a timer fired on the real clock";
  struct Step {
    int ms;
    std::vector<uikit::WParam> fired;
  };
  const std::vector<Step> steps = {
      {299, {}}, {1, {1}}, {600, {1, 1}}, {100, {2}}, {1200, {1, 1, 1, 2, 1}},  // 1200, 1500, 1800, then 2000, 2100
  };
  for (const Step& s : steps) {
    seen.clear();
    TestDriver::advanceClock(std::chrono::milliseconds(s.ms));
    std::vector<uikit::WParam> ids;
    ids.reserve(seen.size());
    for (auto& [msg, id] : seen) ids.push_back(id);
    EXPECT_EQ(ids, s.fired) << "after a step of " << s.ms << " ms";
  }
  // A timer that kills itself on its first tick fires once however far the clock moves.
  w->KillTimer(2);
  w->onMessage = [&](unsigned msg, uikit::WParam id) {
    if (msg == uikit::WM_TIMER) {
      seen.push_back({msg, id});
      w->KillTimer(id);
    }
  };
  seen.clear();
  const auto start = std::chrono::steady_clock::now();
  TestDriver::advanceClock(24h);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  w->Close();
}

// A second start raises what the user should see: an open box rather than
// its owner, a shown window rather than a hidden one.
TEST_F(HostDialogTest, TopmostWindowIsTheOpenBoxOrTheLastShownWindow) {
  auto* main = open("TestMain.xml", nullptr, "MAIN_UI_Frame");
  ASSERT_TRUE(main);
  EXPECT_EQ(uikit::WindowFrame::TopmostWindow(), nullptr);
  main->ShowWindow();
  EXPECT_EQ(uikit::WindowFrame::TopmostWindow(), main);
  // The transition window: the main window is hidden behind it.
  auto* trans = open("Modal.xml", main, "TRANS_UI_Frame");
  ASSERT_TRUE(trans);
  trans->ShowWindow();
  main->ShowWindow(false);
  EXPECT_EQ(uikit::WindowFrame::TopmostWindow(), trans);
  trans->Close();
  host().pump();
  main->ShowWindow();
  auto* box = open("Modal.xml", main, "BOX_UI_Frame");
  ASSERT_TRUE(box);
  uikit::WindowFrame* seen = nullptr;
  TestDriver::whenOpen("BOX_UI_Frame", [&](uikit::WindowFrame& open) {
    // The owner shown again later still loses to the open box.
    main->BringToFront();
    seen = uikit::WindowFrame::TopmostWindow();
    open.Close();
  });
  box->ShowModal();
  EXPECT_EQ(seen, box);
  EXPECT_EQ(uikit::WindowFrame::TopmostWindow(), main);
  main->Close();
}

}  // namespace
