#include "MessageBoxWnd.h"

#include <utility>
#include <vector>

#include "ControlNames.h"
#include "brand/Brand.h"
#include "language/LanguageTable.h"
#include "language/LanguageText.h"
#include "log/Log.h"
#include "platform/Text.h"

namespace {

// The first item with the name wins. An unknown name gives an empty string, so fillTexts blanks
// that control instead of leaving the layout's text on it.
std::string itemText(const std::vector<language::Item>& items, std::string_view name) {
  if (name.empty()) return {};
  for (const language::Item& item : items)
    if (item.name == name) return item.text;
  return {};
}

bool resetsDownload(MessageKind kind) {
  return kind == MessageKind::kInstallRunTimeOut || kind == MessageKind::kMd5Fail;
}

}  // namespace

MessageBoxWnd::MessageBoxWnd(MessageKind kind, int languageIndex, std::string detail)
    : kind_(kind), languageIndex_(languageIndex), detail_(std::move(detail)) {}

std::string MessageBoxWnd::GetSkinFile() {
  return kind_ == MessageKind::kNetFrame ? "MessageBox_down.xml" : "MessageBox.xml";
}

int MessageBoxWnd::Show(uikit::WindowFrame* parent) {
  // 0 stands for no parent; postToParent then drops the request.
  parent_ = parent ? parent->GetId() : 0;
  if (!Create(parent, "MSGUIDemo", 0, 0, 452, 190)) {
    delete this;  // never created: no final message will come
    return uikit::IDCANCEL;
  }
  // A minimised main window comes back with its box.
  if (parent) parent->HandleMessage(uikit::WM_SYSCOMMAND, uikit::SC_RESTORE, 0);
  CenterWindow();
  ShowWindow(true, true);
  return ShowModal();
}

void MessageBoxWnd::InitWindow() {
  core().setLanguage(std::string(language::at(languageIndex_).fontLanguage));
  if (kind_ != MessageKind::kNetFrame) fillTexts();
  // Readers hear an alert named like the program, its text as the
  // description, and start on the button Enter presses.
  if (auto* close = FindOptional(controls::kClosebtn))
    close->setAccessibleName(language::LoadLanguageText("install_page", "install_closebtn", languageIndex_));
  auto* text = FindOptional(controls::kMsgDescribe);
  const std::string said = text ? language::withoutMarkup(text->text()) : std::string();
  SetAccessibleInfo(brand::kProductName, std::string(platform::trimBlanks(said)), true);
  if (auto* yes = FindOptional(controls::kBtnYes)) core().setFocus(yes);
}

void MessageBoxWnd::fillTexts() {
  const std::vector<language::Item> items = language::LoadLanguagePage("message_page", languageIndex_);
  // A language file that cannot be read leaves the layout's texts and icon.
  if (items.empty()) {
    QMLOG << " Message box without language texts, kind: " << toInt(kind_);
    return;
  }
  const MessageTexts texts = messageTexts(kind_);
  if (!texts.icon.empty())
    if (auto* icon = Find(controls::kIconimage)) icon->setBkImage(std::string(texts.icon));
  const std::pair<controls::Named, std::string_view> fills[] = {{controls::kBtnYes, texts.yes},
                                                                {controls::kBtnNo, texts.no},
                                                                {controls::kMsgDescribe, texts.description},
                                                                {controls::kMsgQuestion, texts.question}};
  for (const auto& [control, item] : fills) {
    std::string text = itemText(items, item);
    // Replaced as text, never used as a format: the detail comes from outside.
    if (item == texts.description)
      if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, detail_);
    if (auto* c = Find(control)) c->setText(text);
  }
  if (texts.noHidden)
    if (auto* no = Find(controls::kBtnNo)) no->setVisible(false);
}

void MessageBoxWnd::postToParent(unsigned message) {
  if (parent_ != 0) uikit::WindowFrame::PostMessageTo(parent_, message);
}

void MessageBoxWnd::OnClick(const uikit::Notification& msg) {
  const std::string& name = msg.sender ? msg.sender->name() : std::string();
  if (name == controls::kClosebtn.name) {
    if (resetsDownload(kind_)) postToParent(kDownloadResetRequest);
    Close(uikit::IDCANCEL);
  } else if (name == controls::kMinbtn.name) {
    Minimize();
  } else if (name == controls::kBtnYes.name) {
    if (kind_ == MessageKind::kLayoutDefault || kind_ == MessageKind::kCancel) {
      // The user asked to leave: the main window ends the session (the
      // "Close" event goes out at once) and the process.
      postToParent(kQuitRequest);
    } else if (resetsDownload(kind_)) {
      postToParent(kDownloadResetRequest);
    }
    Close(uikit::IDOK);
  } else if (name == controls::kBtnNo.name) {
    Close(uikit::IDCANCEL);
  }
}
