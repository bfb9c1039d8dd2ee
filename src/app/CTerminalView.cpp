#include "CTerminalView.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <utility>

#include "install/InstallFolder.h"
#include "install/MessageKind.h"
#include "language/LanguageText.h"
#include "platform/Text.h"

namespace {

// The plain texts of both pages of a language's file; the first of a name wins.
std::map<std::string, std::string> languageTexts(int languageIndex) {
  std::map<std::string, std::string> texts;
  for (const char* page : {"install_page", "message_page"}) {
    for (const language::Item& item : language::LoadLanguagePage(page, languageIndex)) {
      texts.emplace(item.name, language::withoutMarkup(item.text));
    }
  }
  return texts;
}

}  // namespace

CTerminalView::CTerminalView(std::string installFolder, std::string softwareName, int languageIndex, bool answerYes)
    : chosen_(std::move(installFolder)),
      softwareName_(std::move(softwareName)),
      answerYes_(answerYes),
      terminal_(isatty(STDOUT_FILENO) == 1),
      texts_(languageTexts(languageIndex)) {}

std::string CTerminalView::text(const std::string& name) const {
  const auto it = texts_.find(name);
  return it == texts_.end() ? std::string() : it->second;
}

std::string CTerminalView::GetInstallFolder() {
  return installFolderFor(chosen_, softwareName_);
}

int CTerminalView::ShowMessage(MessageKind kind) {
  if (terminal_ && lastPrinted_ >= 0) std::cout << "\n";
  lastPrinted_ = -1;
  const std::string item(messageTexts(kind).description);
  const std::string message = text(item);
  std::cout << "[message " << toInt(kind) << "] " << platform::printableText(message.empty() ? item : message)
            << std::endl;
  if (answerYes_ || !isatty(STDIN_FILENO)) return 1;
  std::cout << "Press Enter to continue." << std::endl;
  std::string line;
  std::getline(std::cin, line);
  return 1;
}

void CTerminalView::drawBar(int percent, const std::string& tail) {
  if (percent == lastPrinted_ && !terminal_) return;
  if (terminal_) {
    const int filled = std::max(0, std::min(40, percent * 40 / 100));
    std::cout << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(40 - filled), ' ') << "] " << tail << "   " << std::flush;
  } else if (percent / 10 != lastPrinted_ / 10 || percent == 100) {
    std::cout << "progress " << tail << std::endl;
  }
  lastPrinted_ = percent;
}

void CTerminalView::SetInstallProgress(int barValue, const std::string& labelText) {
  drawBar(barValue, labelText);
}

void CTerminalView::UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, std::string_view speedText,
                                           std::string_view remainingText) {
  downloaded_ = downloaded;
  const int percent = total > 0 ? static_cast<int>(downloaded * 100 / total) : 0;
  drawBar(percent,
          "download " + std::to_string(percent) + "% " + std::string(speedText) + " " + std::string(remainingText));
}

void CTerminalView::ShowInstallFailure() {
  if (terminal_ && lastPrinted_ >= 0) std::cout << "\n";
  lastPrinted_ = -1;
  std::cout << "Install failed, please install again!" << std::endl;
  if (!advice_.empty()) std::cout << "Download it yourself: " << platform::printableText(advice_) << std::endl;
}

void CTerminalView::EnterFinishState(bool succeeded) {
  if (terminal_ && lastPrinted_ >= 0) std::cout << "\n";
  lastPrinted_ = -1;
  if (succeeded) std::cout << "Installed in " << platform::printableText(GetInstallFolder()) << std::endl;
}

void CTerminalView::OpenUrl(const std::string& url) {
  std::cout << "Product page: " << platform::printableText(url) << std::endl;
}
