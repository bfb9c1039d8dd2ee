// The message box on the headless host with the real skin package: every
// kind's texts and buttons in three languages, and what each button asks of
// the main window.
#include <gtest/gtest.h>

#include <vector>

#include "Common/MessageBoxWnd.h"
#include "language/LanguageText.h"
#include "uikit/frame/TestDriver.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/host/HeadlessHost.h"

namespace {

// A parent that records the requests posted to it.
class RecordingParent final : public uikit::WindowFrame {
 public:
  // The class name differs from the box's, so the handlers waiting for MESSAGEBOX_UI_Frame do not
  // take the parent for the box.
  std::string GetWindowClassName() const override { return "QM_TestParent"; }
  std::string GetSkinFolder() override { return "skin\\"; }
  std::string GetSkinFile() override { return "MessageBox.xml"; }
  uikit::LParam HandleMessage(unsigned msg, uikit::WParam wParam, uikit::LParam lParam) override {
    // Only messages above WM_USER are kept, so ordinary window traffic does not disturb the exact
    // comparison with the expected requests.
    if (msg > uikit::WM_USER) received.push_back(msg);
    if (msg == uikit::WM_SYSCOMMAND && wParam == uikit::SC_RESTORE) ++restores;
    return WindowFrame::HandleMessage(msg, wParam, lParam);
  }
  std::vector<unsigned> received;
  int restores = 0;
};

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(uikit::UiApplication::init(uikit::UiApplication::HostKind::Headless, error)) << error;
    host().setIdleLimit(std::chrono::milliseconds(5000));
    parent = new RecordingParent;
    ASSERT_TRUE(parent->Create(nullptr, "parent"));
    parent->ShowWindow();
  }
  void TearDown() override {
    parent->Close();
    // The closed parent gets its remaining messages handled while the application still exists;
    // after shutdown() there is no host to pump.
    host().pump();
    uikit::UiApplication::shutdown();
  }
  // The cast to a reference throws std::bad_cast if the application runs on another host.
  static uikit::HeadlessHost& host() { return dynamic_cast<uikit::HeadlessHost&>(uikit::UiApplication::host()); }

  struct Seen {
    std::string describe, yes, no, icon;
    bool noVisible = false;
    int result = -1;
  };
  // Shows a box, reads it, presses `button`.
  Seen show(MessageKind kind, int language, const std::string& button) {
    Seen seen;
    // Registered before Show(), which returns only with the box's result. The texts are copied out
    // before the click, because the click ends the box.
    uikit::TestDriver::whenOpen("MESSAGEBOX_UI_Frame", [&](uikit::WindowFrame& box) {
      uikit::TestDriver d(box);
      seen.describe = d.text("msg_describe");
      seen.yes = d.text("btn_yes");
      seen.no = d.text("btn_no");
      seen.noVisible = d.visible("btn_no");
      if (auto* icon = box.FindOptional("iconimage")) seen.icon = icon->bkImage();
      d.click(button);
    });
    // The result is IDOK or IDCANCEL according to the button. The pump after it delivers the
    // requests posted to the parent, so a test can read them as soon as show() returns.
    seen.result = (new MessageBoxWnd(kind, language))->Show(parent);
    host().pump();
    return seen;
  }

  RecordingParent* parent = nullptr;
};

std::string text(std::string_view item, int language) {
  // A kind with no text for an item names it with an empty string, which must give an empty text
  // and not a lookup.
  return item.empty() ? std::string() : language::LoadLanguageText("message_page", item, language);
}

TEST_F(MessageBoxTest, EveryKindShowsItsTextsAndButtonsInThreeLanguages) {
  for (int language : {0, 1, 8}) {
    for (int k = 0; k <= 13; ++k) {
      // With 5 left out there are 13 kinds, which makes 39 boxes over the three languages.
      if (k == 5) continue;
      const auto kind = static_cast<MessageKind>(k);
      const MessageTexts items = messageTexts(kind);
      // closebtn is pressed because it also works for the kinds whose No button is hidden.
      const Seen seen = show(kind, language, "closebtn");
      SCOPED_TRACE("kind " + std::to_string(k) + ", language " + std::to_string(language));
      EXPECT_EQ(seen.describe, text(items.description, language));
      EXPECT_EQ(seen.yes, text(items.yes, language));
      EXPECT_EQ(seen.noVisible, !items.noHidden);
      // The text of a hidden No button is not compared, as no user sees it.
      if (!items.noHidden) {
        EXPECT_EQ(seen.no, text(items.no, language));
      }
      // Kinds without an icon of their own keep the layout's.
      EXPECT_EQ(seen.icon, items.icon.empty() ? std::string("skin\\message_help.png") : std::string(items.icon));
    }
  }
}

TEST_F(MessageBoxTest, EnglishTextsAreTheShippedOnes) {
  Seen cancel = show(MessageKind::kCancel, 0, "btn_no");
  // The English texts are written out here, because the test above takes its expected values from
  // the same table as the box and would not notice a wrong entry.
  EXPECT_NE(cancel.describe.find("Are you sure to cancel installation?"), std::string::npos);
  EXPECT_EQ(cancel.yes, "Yes");
  EXPECT_EQ(cancel.no, "No");
  Seen space = show(MessageKind::kNoEnoughSpace, 0, "btn_yes");
  EXPECT_NE(space.describe.find("Insufficient disk space!"), std::string::npos);
  EXPECT_EQ(space.yes, "OK");
  EXPECT_FALSE(space.noVisible);
  EXPECT_EQ(space.icon, "skin\\message_exclamation.png");
  Seen md5 = show(MessageKind::kMd5Fail, 0, "btn_yes");
  EXPECT_EQ(md5.yes, "Confirm");
}

TEST_F(MessageBoxTest, ButtonsAskTheMainWindowWhatTheirKindNeeds) {
  using uikit::IDCANCEL;
  using uikit::IDOK;
  constexpr unsigned kQuit = MessageBoxWnd::kQuitRequest, kReset = MessageBoxWnd::kDownloadResetRequest;
  struct Case {
    MessageKind kind;
    const char* button;
    int result;
    // The kind decides together with the button. kCancel asks to quit only on Yes, while kMd5Fail
    // asks for the reset on closebtn too, although the result is then IDCANCEL. kUrlFail asks for
    // nothing even on Yes.
    std::vector<unsigned> requests;
  } cases[] = {
      {MessageKind::kCancel, "btn_yes", IDOK, {kQuit}},
      {MessageKind::kCancel, "btn_no", IDCANCEL, {}},
      {MessageKind::kCancel, "closebtn", IDCANCEL, {}},
      {MessageKind::kLayoutDefault, "btn_yes", IDOK, {kQuit}},
      {MessageKind::kMd5Fail, "btn_yes", IDOK, {kReset}},
      {MessageKind::kMd5Fail, "closebtn", IDCANCEL, {kReset}},
      {MessageKind::kInstallRunTimeOut, "closebtn", IDCANCEL, {kReset}},
      {MessageKind::kUrlFail, "btn_yes", IDOK, {}},
      {MessageKind::kInternetTimeout, "closebtn", IDCANCEL, {}},
      {MessageKind::kNetFrame, "btn_yes", IDOK, {}},
  };
  for (const Case& c : cases) {
    // One parent serves all the cases, so the requests of the case before must go first. The
    // restores are left to add up.
    parent->received.clear();
    const Seen seen = show(c.kind, 0, c.button);
    EXPECT_EQ(seen.result, c.result) << toInt(c.kind) << " " << c.button;
    EXPECT_EQ(parent->received, c.requests) << toInt(c.kind) << " " << c.button;
  }
  // Showing a box restores the parent once, also for the kinds that post no request, so the ten
  // cases give ten.
  EXPECT_EQ(parent->restores, static_cast<int>(std::size(cases)));
}

TEST_F(MessageBoxTest, EscapeClosesTheBoxWithNoRequest) {
  int result = -1;
  uikit::TestDriver::whenOpen("MESSAGEBOX_UI_Frame",
                              [](uikit::WindowFrame& box) { uikit::TestDriver(box).pressKey(uikit::Key::Escape); });
  // kMd5Fail is the telling kind here: its closebtn posts the reset request, whereas Escape must
  // give the same IDCANCEL and post nothing.
  result = (new MessageBoxWnd(MessageKind::kMd5Fail, 0))->Show(parent);
  // Without this pump a posted request could still be waiting in the queue, and the check for an
  // empty list would pass wrongly.
  host().pump();
  EXPECT_EQ(result, uikit::IDCANCEL);
  EXPECT_TRUE(parent->received.empty());
}

}  // namespace
