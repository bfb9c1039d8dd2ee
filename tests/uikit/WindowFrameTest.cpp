#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "UiTestSupport.h"
#include "uikit/controls/Button.h"
#include "uikit/controls/Combo.h"
#include "uikit/controls/Edit.h"
#include "uikit/controls/Label.h"
#include "uikit/controls/Option.h"
#include "uikit/core/ImageStore.h"
#include "uikit/frame/TestDriver.h"
#include "uikit/host/HeadlessWindow.h"

using uikit::TestDriver;
using uikit::UiApplication;
using uikittest::RecordingWindow;

namespace {

class WindowFrameTest : public uikittest::HeadlessTest {
 protected:
  RecordingWindow* open(const std::string& file = "TestMain.xml", RecordingWindow* owner = nullptr) {
    auto* w = new RecordingWindow(file);
    if (!w->Create(owner, "Test")) {
      delete w;
      return nullptr;
    }
    w->ShowWindow();
    return w;
  }
};

TEST_F(WindowFrameTest, CreatesFromThePackageAndRunsInitWindowOnce) {
  auto* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->initCalls, 1);
  EXPECT_EQ(w->core().size(), (uikit::Size{400, 300}));
  EXPECT_TRUE(w->IsWindowVisible());
  w->CenterWindow();
  EXPECT_EQ(w->GetWindowRect(), (uikit::Rect{760, 390, 1160, 690}));
  w->Close();
  host().pump();
}

TEST_F(WindowFrameTest, LayoutThatCannotBeBuiltGivesNoWindowAndOneLogLine) {
  for (const char* file : {"Broken.xml", "MissingInclude.xml", "Nowhere.xml"}) {
    uikittest::KitLogCapture log;
    auto* w = new RecordingWindow(file);
    EXPECT_FALSE(w->Create(nullptr, "x")) << file;
    EXPECT_EQ(w->initCalls, 0);
    EXPECT_EQ(log.count("not created"), 1) << file;
    delete w;
  }
}

TEST_F(WindowFrameTest, ClicksSendNotificationsInOrder) {
  auto* w = open();
  ASSERT_TRUE(w);
  TestDriver d(*w);
  EXPECT_TRUE(d.click("ok_btn"));
  EXPECT_TRUE(d.click("opt2"));
  EXPECT_TRUE(d.click("opt2"));  // already selected: click only
  EXPECT_TRUE(d.click("agree_check"));
  EXPECT_EQ(w->events, (std::vector<std::string>{"click:ok_btn", "click:opt2", "selectchanged:opt2", "click:opt2",
                                                 "click:agree_check", "selectchanged:agree_check"}));
  EXPECT_FALSE(d.selected("opt1"));
  EXPECT_TRUE(d.selected("opt2"));
  EXPECT_FALSE(d.selected("agree_check"));

  w->events.clear();
  w->Find<uikit::Button>("ok_btn")->setEnabled(false);
  d.click("ok_btn");
  EXPECT_TRUE(w->events.empty());
  EXPECT_FALSE(d.enabled("ok_btn"));
  // Code selecting an option notifies as the user's click does, minus the click.
  w->Find<uikit::Option>("opt3")->setSelected(true);
  EXPECT_EQ(w->events, (std::vector<std::string>{"selectchanged:opt3"}));
  w->Close();
  host().pump();
}

TEST_F(WindowFrameTest, ComboSelectionAndLinksNotify) {
  auto* w = open();
  ASSERT_TRUE(w);
  TestDriver d(*w);
  EXPECT_TRUE(d.chooseItem("lang_combo", 4));
  EXPECT_EQ(d.selectedIndex("lang_combo"), 4);
  EXPECT_EQ(d.text("lang_combo"), " 简体中文");
  EXPECT_TRUE(d.chooseItem("lang_combo", 4));  // same item: no notification
  EXPECT_TRUE(d.clickLink("title_text", 0));
  EXPECT_EQ(w->events, (std::vector<std::string>{"itemselect:lang_combo", "link:title_text"}));

  // Keyboard: arrows move through an open list, Enter picks.
  w->events.clear();
  auto* combo = w->Find<uikit::Combo>("lang_combo");
  w->core().setFocus(combo);
  d.pressKey(uikit::Key::Enter);
  EXPECT_TRUE(combo->isOpen());
  d.pressKey(uikit::Key::Up);
  d.pressKey(uikit::Key::Up);
  d.pressKey(uikit::Key::Enter);
  EXPECT_FALSE(combo->isOpen());
  EXPECT_EQ(combo->selectedIndex(), 2);
  EXPECT_EQ(w->events, (std::vector<std::string>{"itemselect:lang_combo"}));
  w->Close();
  host().pump();
}

TEST_F(WindowFrameTest, EditTakesTypingAndKeys) {
  auto* w = open();
  ASSERT_TRUE(w);
  TestDriver d(*w);
  ASSERT_TRUE(d.typeText("path_edit", "/x"));
  EXPECT_EQ(d.text("path_edit"), "/opt/Brevio/x");  // the click right of the text put the caret at its end
  d.pressKey(uikit::Key::End);
  d.pressKey(uikit::Key::Backspace);
  d.pressKey(uikit::Key::Left, true);
  w->core().textInput("é日");
  EXPECT_EQ(d.text("path_edit"), "/opt/Brevioé日");
  w->Close();
  host().pump();
}

// Listeners act on "textchanged": keys that leave the text as it was send nothing.
TEST_F(WindowFrameTest, EditNotifiesOnlyWhenTheTextChanges) {
  auto* w = open();
  ASSERT_TRUE(w);
  auto* edit = w->Find<uikit::Edit>("path_edit");
  ASSERT_TRUE(edit);
  auto& core = w->core();
  core.setFocus(edit);
  auto key = [&](uikit::Key k, char letter = 0) {
    uikit::KeyEvent ev;
    ev.key = k;
    ev.ctrl = letter != 0;
    ev.letter = letter;
    core.key(ev);
  };
  const struct {
    const char* what;
    std::function<void()> act;
    bool notifies;
  } cases[] = {
      {"Backspace at the start", [&] { key(uikit::Key::Home), key(uikit::Key::Backspace); }, false},
      {"Delete at the end", [&] { key(uikit::Key::End), key(uikit::Key::Delete); }, false},
      {"empty paste", [&] { core.setClipboard(""), key(uikit::Key::Other, 'v'); }, false},
      {"typing into a full field",
       [&] {
         edit->setAttribute("maxchar", std::to_string(edit->text().size()));
         core.textInput("x");
         edit->setAttribute("maxchar", "255");
       },
       false},
      {"typing", [&] { core.textInput("x"); }, true},
      {"paste", [&] { core.setClipboard("yz"), key(uikit::Key::Other, 'v'); }, true},
      {"Backspace", [&] { key(uikit::Key::Backspace); }, true},
  };
  for (const auto& c : cases) {
    w->events.clear();
    const std::string before = edit->text();
    c.act();
    EXPECT_EQ(edit->text() != before, c.notifies) << c.what;
    EXPECT_EQ(w->events, c.notifies ? std::vector<std::string>{"textchanged:path_edit"} : std::vector<std::string>{})
        << c.what;
  }
  w->Close();
  host().pump();
}

// A click outside an open list closes it through the window core, so the
// list's owner forgets it is open even when it takes no keys meanwhile.
TEST_F(WindowFrameTest, ListClosedByAClickOutsideOpensAgainWithOneClick) {
  auto* w = open();
  ASSERT_TRUE(w);
  TestDriver d(*w);
  auto* combo = w->Find<uikit::Combo>("lang_combo");
  ASSERT_TRUE(combo);
  ASSERT_TRUE(d.click("lang_combo"));
  ASSERT_TRUE(combo->isOpen());
  const uikit::Rect list = combo->overlayRect();
  uikit::Rect away{-1, -1, -1, -1};
  for (auto [x, y] : {std::pair{2, 298}, std::pair{398, 298}, std::pair{2, 2}, std::pair{398, 2}}) {
    if (!list.contains(x, y) && !combo->rect().contains(x, y)) away = uikit::Rect{x, y, x + 1, y + 1};
  }
  ASSERT_GE(away.left, 0);
  combo->setEnabled(false);
  d.clickAt(away.left, away.top);
  EXPECT_FALSE(combo->isOpen());
  EXPECT_EQ(w->core().overlay(), nullptr);
  combo->setEnabled(true);
  ASSERT_TRUE(d.click("lang_combo"));
  EXPECT_TRUE(combo->isOpen());
  EXPECT_EQ(w->core().overlay(), combo);
  w->Close();
  host().pump();
}

TEST_F(WindowFrameTest, MissingControlsAreReportedLoudly) {
  auto* w = open();
  ASSERT_TRUE(w);
  uikittest::KitLogCapture log;
  EXPECT_EQ(w->Find<uikit::Button>("finish_label"), nullptr);
  EXPECT_EQ(w->Find<uikit::Button>("title_text"), nullptr);  // exists, but is no button
  EXPECT_EQ(w->FindOptional<uikit::Button>("step_last"), nullptr);
  EXPECT_EQ(log.count("finish_label"), 1);
  EXPECT_EQ(log.count("title_text"), 1);
  EXPECT_EQ(log.count("step_last"), 0);
  w->Close();
  host().pump();
}

TEST_F(WindowFrameTest, TabMovesFocusAndSpaceActivates) {
  auto* w = open();
  ASSERT_TRUE(w);
  TestDriver d(*w);
  // The title's link is a stop of its own, after the close button.
  auto* title = w->Find<uikit::Label>("title_text");
  ASSERT_EQ(title->links().size(), 1u);
  d.pressKey(uikit::Key::Tab);
  EXPECT_EQ(w->core().focus(), d.find("closebtn"));
  d.pressKey(uikit::Key::Tab);
  EXPECT_EQ(w->core().focus(), title->links()[0].get());
  d.pressKey(uikit::Key::Tab);
  EXPECT_EQ(w->core().focus(), d.find("ok_btn"));
  d.pressKey(uikit::Key::Tab, true);
  EXPECT_EQ(w->core().focus(), title->links()[0].get());
  d.pressKey(uikit::Key::Space);
  d.pressKey(uikit::Key::Tab);
  d.pressKey(uikit::Key::Space);
  d.pressKey(uikit::Key::Tab);
  d.pressKey(uikit::Key::Enter);
  d.pressKey(uikit::Key::Space);
  EXPECT_EQ(w->events,
            (std::vector<std::string>{"link:title_text", "click:ok_btn", "click:agree_check",
                                      "selectchanged:agree_check", "click:agree_check", "selectchanged:agree_check"}));
  w->Close();
  host().pump();
}

TEST_F(WindowFrameTest, EscapeClosesUnlessTheWindowSwallowsIt) {
  bool gone = false;
  auto* w = open();
  ASSERT_TRUE(w);
  w->destroyed = &gone;
  w->swallowEscape = true;
  TestDriver(*w).pressKey(uikit::Key::Escape);
  host().pump();
  EXPECT_FALSE(gone);
  w->swallowEscape = false;
  TestDriver(*w).pressKey(uikit::Key::Escape);
  host().pump();
  EXPECT_TRUE(gone);  // the object deleted itself after its final message
}

TEST_F(WindowFrameTest, ModalLoopsNest) {
  auto* main = open();
  ASSERT_TRUE(main);
  auto* hostMain = dynamic_cast<uikit::HeadlessWindow*>(main->hostWindow());
  std::vector<std::string> order;
  int innerResult = -1;
  auto* outer = new RecordingWindow("Modal.xml");
  ASSERT_TRUE(outer->Create(main, "outer"));
  outer->onClick = [&](const uikit::Notification& n) {
    order.push_back("outer " + n.sender->name());
    outer->Close(n.sender->name() == "btn_yes" ? uikit::IDOK : uikit::IDCANCEL);
  };
  UiApplication::post([&] {
    EXPECT_FALSE(hostMain->isEnabled());
    auto* inner = new RecordingWindow("Modal.xml");
    ASSERT_TRUE(inner->Create(outer, "inner"));
    inner->onClick = [&, inner](const uikit::Notification& n) {
      order.push_back("inner " + n.sender->name());
      inner->Close(uikit::IDOK);
    };
    UiApplication::post([inner] { TestDriver(*inner).click("btn_yes"); });
    innerResult = inner->ShowModal();
    order.push_back("inner returned");
    TestDriver(*outer).click("btn_no");
  });
  const int outerResult = outer->ShowModal();
  order.push_back("outer returned");
  EXPECT_EQ(innerResult, uikit::IDOK);
  EXPECT_EQ(outerResult, uikit::IDCANCEL);
  EXPECT_EQ(order, (std::vector<std::string>{"inner btn_yes", "inner returned", "outer btn_no", "outer returned"}));
  EXPECT_TRUE(hostMain->isEnabled());
  main->Close();
  host().pump();
}

// A close posted from a worker can reach the owner while its modal box is
// open; closing the box afterwards must not reach the freed owner.
TEST_F(WindowFrameTest, OwnerClosedWhileItsModalIsOpenIsNotUsedAfterwards) {
  bool ownerGone = false;
  auto* main = open();
  ASSERT_TRUE(main);
  main->destroyed = &ownerGone;
  auto* box = new RecordingWindow("Modal.xml");
  ASSERT_TRUE(box->Create(main, "box"));
  std::thread([id = main->GetId()] { uikit::WindowFrame::PostMessageTo(id, uikit::WM_CLOSE); }).join();
  // Runs after the owner's close has been handled and its removal posted.
  UiApplication::post([&] {
    UiApplication::post([&] {
      EXPECT_TRUE(ownerGone);
      EXPECT_EQ(box->owner(), nullptr);
      box->CenterWindow();
      box->Close(uikit::IDOK);
    });
  });
  EXPECT_EQ(box->ShowModal(), uikit::IDOK);
  EXPECT_TRUE(ownerGone);
}

TEST_F(WindowFrameTest, MessagesPostedFromEightThreadsRunOnTheGuiThread) {
  auto* w = open();
  ASSERT_TRUE(w);
  const auto gui = std::this_thread::get_id();
  int received = 0;
  bool allOnGui = true;
  w->onMessage = [&](unsigned msg, uikit::WParam) {
    if (msg == uikit::WM_USER + 5) {
      ++received;
      allOnGui = allOnGui && std::this_thread::get_id() == gui;
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(8);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([w, t] {
      for (int i = 0; i < 200; ++i) w->PostMessage(uikit::WM_USER + 5, static_cast<uikit::WParam>(t) * 1000 + i);
    });
  }
  host().runUntil([&] { return received == 1600; });
  for (auto& th : threads) th.join();
  host().pump();
  EXPECT_EQ(received, 1600);
  EXPECT_TRUE(allOnGui);
  // Each thread's messages keep their order.
  std::vector<int> last(8, -1);
  for (auto& [msg, wp] : w->messages) {
    if (msg != uikit::WM_USER + 5) continue;
    int t = static_cast<int>(wp / 1000), i = static_cast<int>(wp % 1000);
    EXPECT_GT(i, last[static_cast<size_t>(t)]);
    last[static_cast<size_t>(t)] = i;
  }
  const uikit::WindowId id = w->GetId();
  w->Close();
  host().pump();
  EXPECT_TRUE(uikit::WindowFrame::PostMessageTo(id, uikit::WM_USER + 1));
  host().pump();  // dropped: the window is gone
}

TEST_F(WindowFrameTest, ModalBoxRequestedByAWorkerIsShownByTheGuiThread) {
  auto* main = open();
  ASSERT_TRUE(main);
  std::atomic<bool> workerDone{false};
  int answer = -1;
  std::thread::id boxThread;
  std::thread worker([&] {
    answer = UiApplication::invokeOnGui([&] {
      boxThread = std::this_thread::get_id();
      auto* box = new RecordingWindow("Modal.xml");
      if (!box->Create(main, "box")) return -2;
      box->onClick = [box](const uikit::Notification&) { box->Close(uikit::IDOK); };
      UiApplication::post([box] { TestDriver(*box).click("btn_yes"); });
      return box->ShowModal();
    });
    workerDone = true;
    UiApplication::post([] {});  // wakes the loop to see the flag
  });
  host().runUntil([&] { return workerDone.load(); });
  worker.join();
  EXPECT_EQ(answer, uikit::IDOK);
  EXPECT_EQ(boxThread, std::this_thread::get_id());
  main->Close();
  host().pump();
}

// A worker waiting for the GUI thread must not wait for ever (or end the
// process) when the loop ends without running its task, nor when there is
// no GUI at all; the task it gave up on never runs.
TEST_F(WindowFrameTest, WorkerWaitingOnTheGuiGetsNothingWhenTheLoopEnds) {
  std::atomic<bool> ran{false};
  std::atomic<bool> waiting{false};
  auto answer = std::async(std::launch::async, [&] {
    waiting = true;
    return UiApplication::invokeOnGui([&] {
      ran = true;
      return 7;
    });
  });
  for (int i = 0; i < 500 && !waiting.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // lets the worker post and wait
  UiApplication::postQuitMessage(0);                           // the loop ends before it ran the task
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(answer.get(), 0);
  host().resetQuit();
  host().pump();
  EXPECT_FALSE(ran.load());

  UiApplication::shutdown();
  auto noGui = std::async(std::launch::async, [&] { return UiApplication::invokeOnGui([&] { return 7; }); });
  ASSERT_EQ(noGui.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(noGui.get(), 0);
  EXPECT_EQ(UiApplication::invokeOnGui([] { return 7; }), 0);
  std::string error;
  ASSERT_TRUE(UiApplication::init(UiApplication::HostKind::Headless, error)) << error;
}

TEST_F(WindowFrameTest, TimersTickByIdUntilKilled) {
  auto* w = open();
  ASSERT_TRUE(w);
  int ticks = 0;
  w->onMessage = [&](unsigned msg, uikit::WParam id) {
    if (msg == uikit::WM_TIMER && id == 2000 && ++ticks == 3) w->KillTimer(2000);
  };
  w->SetTimer(2000, 5);
  host().runUntil([&] { return ticks >= 3; });
  EXPECT_EQ(ticks, 3);
  // pump() runs only due timers: let several periods pass first, so a kill
  // that did nothing shows.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  host().pump();
  EXPECT_EQ(ticks, 3);
  w->Close();
  host().pump();
}

TEST_F(WindowFrameTest, ImageStoreKeepsTheFirstImageOfAName) {
  auto* w = open();
  ASSERT_TRUE(w);
  cairo_surface_t* first = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_surface_t* second = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  EXPECT_TRUE(w->AddImage("Merge", first));
  EXPECT_FALSE(w->AddImage("Merge", second));
  EXPECT_EQ(w->GetImage("Merge"), first);
  cairo_surface_destroy(first);
  cairo_surface_destroy(second);
  EXPECT_NE(w->GetImage("SKIN/Btn4.png"), nullptr);
  EXPECT_EQ(w->GetImage("skin/anima/9.png"), nullptr);
  w->Close();
  host().pump();
}

// Windows decode their layout's images on a worker while the host window is
// made. What the store hands out afterwards must be what loading on first use
// gives: the code's own images still win, a missing image is logged once.
TEST_F(WindowFrameTest, PrefetchedImagesMatchImagesLoadedOnFirstUse) {
  std::string error;
  auto package = UiApplication::package("ZIPRES", 138, error);
  ASSERT_TRUE(package) << error;
  uikittest::KitLogCapture log;
  uikit::ImageStore ahead(package), onUse(package);
  cairo_surface_t* mine = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
  EXPECT_TRUE(ahead.add("skin/Btn4.png", mine));
  ahead.prefetch({"file='skin/Btn4.png' source='0,0,10,10'", "skin/btn4.png", "file='SKIN\\Btn4.png' mask='#FF00FF'",
                  "skin/missing.png", "file='skin/missing.png'", "", "file='scrollbar.bmp' mask='#FF00FF'"});
  EXPECT_EQ(ahead.get("skin/Btn4.png"), mine);
  cairo_surface_destroy(mine);
  // From here on only what was decoded ahead can be handed out.
  ahead.setPackage(nullptr);
  const struct {
    const char* name;
    uikit::Color mask;
  } cases[] = {{"skin/btn4.png", 0}, {"SKIN\\Btn4.png", 0xFFFF00FFu}, {"scrollbar.bmp", 0xFFFF00FFu}};
  for (const auto& c : cases) {
    cairo_surface_t* a = ahead.get(c.name, c.mask);
    cairo_surface_t* b = onUse.get(c.name, c.mask);
    ASSERT_TRUE(a && b) << c.name;
    ASSERT_EQ(cairo_image_surface_get_width(a), cairo_image_surface_get_width(b)) << c.name;
    ASSERT_EQ(cairo_image_surface_get_height(a), cairo_image_surface_get_height(b)) << c.name;
    ASSERT_EQ(cairo_image_surface_get_format(a), cairo_image_surface_get_format(b)) << c.name;
    ASSERT_EQ(cairo_image_surface_get_stride(a), cairo_image_surface_get_stride(b)) << c.name;
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const auto bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(a)) *
                       static_cast<std::size_t>(cairo_image_surface_get_height(a));
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b), bytes), 0) << c.name;
  }
  EXPECT_EQ(ahead.get("skin/missing.png"), nullptr);
  EXPECT_EQ(ahead.get("skin/missing.png"), nullptr);
  EXPECT_EQ(log.count("missing.png"), 1);
  // A store that goes away before anyone asked for its images waits for
  // its worker and frees what it decoded.
  uikit::ImageStore dropped(package);
  dropped.prefetch({"skin/btn4.png", "scrollbar.bmp"});
}

// Decoding ahead must hand out the same pixels as decoding on first use.
void expectSameImage(cairo_surface_t* a, cairo_surface_t* b, const std::string& name) {
  ASSERT_TRUE(a && b) << name;
  ASSERT_EQ(cairo_image_surface_get_width(a), cairo_image_surface_get_width(b)) << name;
  ASSERT_EQ(cairo_image_surface_get_height(a), cairo_image_surface_get_height(b)) << name;
  ASSERT_EQ(cairo_image_surface_get_stride(a), cairo_image_surface_get_stride(b)) << name;
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const auto bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(a)) *
                     static_cast<std::size_t>(cairo_image_surface_get_height(a));
  EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b), bytes), 0) << name;
}

// A new window decodes ahead only the images its first frame shows; those of
// its hidden page (the licence page's scroll bar) wait for that frame, so
// they take no processor time from it. Taking the package away before any
// paint leaves only what was decoded ahead.
TEST_F(WindowFrameTest, HiddenPagesImagesAreDecodedOnlyAfterTheFirstFrame) {
  const uikit::Color mask = 0xFFFF00FFu;
  for (bool painted : {false, true}) {
    uikittest::KitLogCapture log;
    auto* w = new RecordingWindow("TestMain.xml");
    ASSERT_TRUE(w->Create(nullptr, "Test"));
    if (painted) cairo_surface_destroy(w->core().paintImage(1));
    w->core().images().setPackage(nullptr);
    EXPECT_NE(w->GetImage("skin\\close4.png"), nullptr) << painted;
    EXPECT_EQ(w->core().images().get("scrollbar.bmp", mask) != nullptr, painted);
    delete w;
  }
}

// An image held back for after the first frame but wanted sooner is decoded
// on the spot, with the same pixels; a store that goes away before its first
// frame does not wait for it.
TEST_F(WindowFrameTest, HeldBackImagesWantedEarlyAreDecodedOnTheSpot) {
  std::string error;
  auto package = UiApplication::package("ZIPRES", 138, error);
  ASSERT_TRUE(package) << error;
  uikittest::KitLogCapture log;
  uikit::ImageStore ahead(package), onUse(package);
  ahead.prefetch({"skin/btn4.png"},
                 {"skin/bg.png", "file='scrollbar.bmp' mask='#FFFF00FF'", "skin/missing.png", "skin/combo.png"});
  expectSameImage(ahead.get("skin/bg.png"), onUse.get("skin/bg.png"), "skin/bg.png");
  expectSameImage(ahead.get("scrollbar.bmp", 0xFFFF00FFu), onUse.get("scrollbar.bmp", 0xFFFF00FFu), "scrollbar.bmp");
  EXPECT_EQ(ahead.get("skin/missing.png"), nullptr);
  EXPECT_EQ(ahead.get("skin/missing.png"), nullptr);
  EXPECT_EQ(log.count("missing.png"), 1);
  ahead.laterMayStart();
  ahead.setPackage(nullptr);  // waits for the worker: the rest was decoded after the "frame"
  expectSameImage(ahead.get("skin/combo.png"), onUse.get("skin/combo.png"), "skin/combo.png");
  uikit::ImageStore dropped(package);
  dropped.prefetch({"skin/btn4.png"}, {"skin/bg.png"});
}

// Most of the product's skin is PNG without alpha. Decoded ahead or on use,
// such an image is opaque ARGB32 in its own colours, and its mask colour can
// be made transparent.
TEST_F(WindowFrameTest, PngWithoutAlphaIsOpaqueAndTakesItsMask) {
  std::string error;
  auto package = UiApplication::package("ZIPRES", 138, error);
  ASSERT_TRUE(package) << error;
  const std::uint32_t red = 0xFFC80A14u, green = 0xFF1EBE28u, blue = 0xFF323CB4u, magenta = 0xFFFF00FFu;
  const struct {
    uikit::Color mask;
    std::uint32_t row[4];
  } cases[] = {{0, {red, green, blue, magenta}}, {magenta, {red, green, blue, 0}}, {blue, {red, green, 0, magenta}}};
  uikit::ImageStore ahead(package), onUse(package);
  ahead.prefetch(
      {"skin/opaque.png", "file='skin/opaque.png' mask='#FFFF00FF'", "file='skin/opaque.png' mask='#FF323CB4'"});
  ahead.setPackage(nullptr);  // waits for the worker
  for (const auto& c : cases) {
    for (uikit::ImageStore* store : {&ahead, &onUse}) {
      SCOPED_TRACE(testing::Message() << "mask " << std::hex << c.mask << (store == &ahead ? ", ahead" : ", on use"));
      cairo_surface_t* s = store->get("skin/opaque.png", c.mask);
      ASSERT_TRUE(s);
      EXPECT_EQ(cairo_image_surface_get_format(s), CAIRO_FORMAT_ARGB32);
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(uikittest::argbAt(s, x, y), c.row[x]) << x << "," << y;
      }
    }
  }
}

// The worker decodes while the GUI thread paints, so it must not draw: Cairo
// passes the clips one drawing leaves behind to the next through a pool that
// ThreadSanitizer cannot see into, and a clip the worker made and the GUI
// thread takes over is a race to it. Under it, this fails on a worker that
// paints its images into shape: the GUI thread holds every pooled clip while
// the worker decodes (so it makes its own), then takes the pool's clips again.
TEST_F(WindowFrameTest, TheDecodingWorkerLeavesNothingToTheGuiThreadsDrawing) {
  std::string error;
  auto package = UiApplication::package("ZIPRES", 138, error);
  ASSERT_TRUE(package) << error;
  std::vector<std::string> jobs;
  // A job of its own each: masks #FF000001 to #FF000008.
  for (int i = 1; i <= 8; ++i) jobs.push_back("file='skin/opaque.png' mask='#FF00000" + std::to_string(i) + "'");
  cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  // As controls paint their children: a clip, kept over nested saves (each
  // copies it into a clip from the pool, which holds 16).
  auto holdClips = [canvas] {
    cairo_t* cr = cairo_create(canvas);
    cairo_rectangle(cr, 1, 1, 4, 4);
    cairo_clip(cr);
    for (int depth = 0; depth < 24; ++depth) cairo_save(cr);
    return cr;
  };
  auto release = [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_paint(cr);
    for (int depth = 0; depth < 24; ++depth) cairo_restore(cr);
    cairo_destroy(cr);
  };
  uikit::ImageStore store(package);
  cairo_t* painting = holdClips();
  store.prefetch(jobs);
  // Time for the worker to decode (a few milliseconds); on a slower machine
  // fewer of its clips are left, and the test catches less, never more.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  release(painting);
  release(holdClips());
  for (const std::string& job : jobs)
    EXPECT_TRUE(store.get("skin/opaque.png", uikit::ImageStore::parse(job).mask)) << job;
  cairo_surface_destroy(canvas);
}

TEST_F(WindowFrameTest, QuitMessageFromAnyThreadEndsTheLoopWithItsCode) {
  std::thread t([] { UiApplication::postQuitMessage(3); });
  EXPECT_EQ(UiApplication::runMessageLoop(), 3);
  t.join();
}

}  // namespace
