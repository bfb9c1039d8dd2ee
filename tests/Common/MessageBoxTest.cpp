// The message box on the headless host with the real skin package: every
// kind's texts and buttons in three languages, and what each button asks of
// the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Common/MessageBoxWnd.h"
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
  Seen show(MessageKind kind, int language, const std::string& button, const std::string& detail = {}) {
    Seen seen;
    uikit::TestDriver::whenOpen("MESSAGEBOX_UI_Frame", [&](uikit::WindowFrame& box) {
      uikit::TestDriver d(box);
      seen.describe = d.text("msg_describe");
      seen.yes = d.text("btn_yes");
      seen.no = d.text("btn_no");
      seen.noVisible = d.visible("btn_no");
      if (auto* icon = box.FindOptional("iconimage")) seen.icon = icon->bkImage();
      d.click(button);
    });
    seen.result = (new MessageBoxWnd(kind, language, detail))->Show(parent);
    host().pump();
    return seen;
  }

  RecordingParent* parent = nullptr;
};

// What a person sees in each box, in English, written out here rather than
// taken from the program's own table: a kind that shows another kind's
// texts, buttons or icon fails.
struct Expected {
  MessageKind kind;
  const char* describes;  // words of the description; empty: no description
  const char* yes;
  const char* no;  // nullptr: the No button is hidden
  const char* icon;
};
constexpr const char* kHelpIcon = "skin\\message_help.png";
constexpr const char* kWarningIcon = "skin\\message_exclamation.png";
constexpr Expected kEnglish[] = {
    {MessageKind::kReplace, "You have already installed", "Replace", "Cancel", kHelpIcon},
    {MessageKind::kCancel, "Are you sure to cancel installation?", "Yes", "No", kHelpIcon},
    {MessageKind::kAppExist, "is running now", "OK", nullptr, kHelpIcon},
    {MessageKind::kPathError, "The installation path you have selected is invalid", "OK", nullptr, kWarningIcon},
    {MessageKind::kInstallRunTimeOut, "It takes more time than expected", "Confirm", nullptr, kWarningIcon},
    {MessageKind::kMd5Fail, "Failed to verify MD5", "Confirm", nullptr, kWarningIcon},
    {MessageKind::kUrlFail, "Failed to connect to the server", "Confirm", nullptr, kWarningIcon},
    {MessageKind::kInternetFail, "Your network is disconnected", "Confirm", nullptr, kWarningIcon},
    {MessageKind::kInternetTimeout, "Your download has been interrupted", "Confirm", nullptr, kWarningIcon},
    {MessageKind::kNoEnoughSpace, "Insufficient disk space!", "OK", nullptr, kWarningIcon},
    {MessageKind::kClickShortcut, "please click the", "Confirm", nullptr, kWarningIcon},
};

TEST_F(MessageBoxTest, EveryKindShowsItsOwnTextsButtonsAndIcon) {
  for (const Expected& e : kEnglish) {
    SCOPED_TRACE("kind " + std::to_string(toInt(e.kind)));
    const Seen seen = show(e.kind, 0, "closebtn");
    EXPECT_NE(seen.describe.find(e.describes), std::string::npos) << seen.describe;
    EXPECT_EQ(seen.yes, e.yes);
    EXPECT_EQ(seen.noVisible, e.no != nullptr);
    if (e.no != nullptr) {
      EXPECT_EQ(seen.no, e.no);
    }
    EXPECT_EQ(seen.icon, e.icon);
  }
}

// True when the text holds a character whose UTF-8 lead byte is in the range:
// 0xD8-0xDB is Arabic (U+0600-U+06FF), 0xE3-0xE9 kana and CJK ideographs.
bool hasLeadByte(const std::string& text, unsigned char low, unsigned char high) {
  return std::any_of(text.begin(), text.end(), [&](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= low && b <= high;
  });
}

// The same boxes in Japanese and Arabic: each says its kind's message in
// that language's script, with the layout and icon of its kind.
TEST_F(MessageBoxTest, EveryKindSpeaksTheChosenLanguage) {
  const struct {
    int language;
    unsigned char low, high;
  } languages[] = {{1, 0xE3, 0xE9}, {8, 0xD8, 0xDB}};
  for (const auto& l : languages) {
    for (const Expected& e : kEnglish) {
      SCOPED_TRACE("kind " + std::to_string(toInt(e.kind)) + ", language " + std::to_string(l.language));
      const Seen seen = show(e.kind, l.language, "closebtn");
      EXPECT_TRUE(hasLeadByte(seen.describe, l.low, l.high)) << seen.describe;
      EXPECT_EQ(seen.describe.find(e.describes), std::string::npos) << seen.describe;
      EXPECT_FALSE(seen.yes.empty());
      EXPECT_EQ(seen.noVisible, e.no != nullptr);
      EXPECT_EQ(seen.icon, e.icon);
    }
  }
}

// A number that names no kind shows an empty box with both buttons.
TEST_F(MessageBoxTest, AnUnknownKindShowsNoTextsAndBothButtons) {
  const Seen seen = show(static_cast<MessageKind>(toInt(MessageKind::kLast) + 1), 0, "closebtn");
  EXPECT_EQ(seen.describe, "");
  EXPECT_TRUE(seen.noVisible);
  EXPECT_EQ(seen.icon, kHelpIcon);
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

// The proxy's message names the proxy in the place of its "%s", in every
// language, with the warning icon and one button.
TEST_F(MessageBoxTest, TheProxysMessageNamesTheProxy) {
  const Seen english = show(MessageKind::kProxyAuth, 0, "btn_yes", "proxy.example.com:8080");
  EXPECT_NE(english.describe.find("The proxy server proxy.example.com:8080 asks for a user name and password."),
            std::string::npos)
      << english.describe;
  EXPECT_EQ(english.yes, "Confirm");
  EXPECT_FALSE(english.noVisible);
  EXPECT_EQ(english.icon, kWarningIcon);
  for (int language = 1; language < 16; ++language) {
    SCOPED_TRACE(language);
    const Seen seen = show(MessageKind::kProxyAuth, language, "btn_yes", "127.0.0.1:3128");
    EXPECT_NE(seen.describe.find("127.0.0.1:3128"), std::string::npos) << seen.describe;
    EXPECT_EQ(seen.describe.find("%s"), std::string::npos) << seen.describe;
    EXPECT_EQ(seen.describe.find("asks for a user name"), std::string::npos) << seen.describe;
  }
}

TEST_F(MessageBoxTest, ButtonsAskTheMainWindowWhatTheirKindNeeds) {
  using uikit::IDCANCEL;
  using uikit::IDOK;
  constexpr unsigned kQuit = MessageBoxWnd::kQuitRequest, kReset = MessageBoxWnd::kDownloadResetRequest;
  struct Case {
    const char* button;
    MessageKind kind;
    int result;
    std::vector<unsigned> requests;
  } cases[] = {
      {"btn_yes", MessageKind::kCancel, IDOK, {kQuit}},
      {"btn_no", MessageKind::kCancel, IDCANCEL, {}},
      {"closebtn", MessageKind::kCancel, IDCANCEL, {}},
      {"btn_yes", MessageKind::kLayoutDefault, IDOK, {kQuit}},
      {"btn_yes", MessageKind::kMd5Fail, IDOK, {kReset}},
      {"closebtn", MessageKind::kMd5Fail, IDCANCEL, {kReset}},
      {"closebtn", MessageKind::kInstallRunTimeOut, IDCANCEL, {kReset}},
      {"btn_yes", MessageKind::kUrlFail, IDOK, {}},
      {"closebtn", MessageKind::kInternetTimeout, IDCANCEL, {}},
      {"btn_yes", MessageKind::kNetFrame, IDOK, {}},
  };
  for (const Case& c : cases) {
    parent->received.clear();
    const Seen seen = show(c.kind, 0, c.button);
    EXPECT_EQ(seen.result, c.result) << toInt(c.kind) << " " << c.button;
    EXPECT_EQ(parent->received, c.requests) << toInt(c.kind) << " " << c.button;
  }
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
