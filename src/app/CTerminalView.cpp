#include "CTerminalView.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "install/InstallFolder.h"
#include "install/MessageKind.h"
#include "language/LanguageText.h"
#include "platform/Text.h"

namespace {

// The plain texts of every page of a language's file; the first of a name wins.
std::map<std::string, std::string> languageTexts(int languageIndex) {
  std::map<std::string, std::string> texts;
  for (const char* page : {"install_page", "message_page", "terminal_page"}) {
    for (const language::Item& item : language::LoadLanguagePage(page, languageIndex)) {
      texts.emplace(item.name, language::withoutMarkup(item.text));
    }
  }
  return texts;
}

// Line breaks of the skin's "{n}" and stray blanks would break the one-line
// shape of what the terminal shows.
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

CTerminalView::CTerminalView(std::string installFolder, std::string softwareName, int languageIndex, Streams streams,
                             bool verbose)
    : chosen_(std::move(installFolder)),
      softwareName_(std::move(softwareName)),
      streams_(streams),
      verbose_(verbose),
      texts_(languageTexts(languageIndex)) {}

std::string CTerminalView::text(const std::string& name) const {
  const auto it = texts_.find(name);
  return it == texts_.end() || it->second.empty() ? name : oneLine(it->second);
}

std::string CTerminalView::GetInstallFolder() {
  return installFolderFor(chosen_, softwareName_);
}

void CTerminalView::endBar() {
  if (barShown_) std::fputs("\n", streams_.out);
  std::fflush(streams_.out);
  barShown_ = false;
  lastPercent_ = -1;
}

void CTerminalView::line(std::FILE* stream, const std::string& text) {
  endBar();
  std::fputs(text.c_str(), stream);
  std::fputs("\n", stream);
  std::fflush(stream);
}

int CTerminalView::ShowMessage(MessageKind kind) {
  const MessageTexts texts = messageTexts(kind);
  std::string message = text(std::string(texts.description));
  if (!texts.question.empty()) {
    const std::string question = text(std::string(texts.question));
    if (question != texts.question) message += " " + question;
  }
  // The kinds the road raises all tell of something that went wrong.
  line(streams_.err, message);
  if (!streams_.askOnInput) return 1;
  std::fputs((text("terminal_press_enter") + " ").c_str(), streams_.out);
  std::fflush(streams_.out);
  std::string answer;
  std::getline(std::cin, answer);
  return 1;
}

void CTerminalView::drawBar(int percent, const std::string& tail) {
  // Without a terminal there is no bar: a file or a pipe gets only the
  // messages and the result.
  if (!streams_.barOnOut) return;
  const int filled = std::max(0, std::min(30, percent * 30 / 100));
  const std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(30 - filled), '-') + "] " + tail + "\x1b[K";
  std::fputs(bar.c_str(), streams_.out);
  std::fflush(streams_.out);
  barShown_ = true;
  lastPercent_ = percent;
}

void CTerminalView::SetInstallProgress(int barValue, const std::string& labelText) {
  drawBar(barValue, platform::printableText(labelText));
}

void CTerminalView::UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, std::string_view speedText,
                                           std::string_view remainingText) {
  downloaded_ = downloaded;
  const int percent = total > 0 ? static_cast<int>(downloaded * 100 / total) : 0;
  std::string tail = text("terminal_downloading") + " " + std::to_string(percent) + "%";
  if (!speedText.empty()) tail += "  " + std::string(speedText);
  if (!remainingText.empty()) tail += "  " + std::string(remainingText);
  drawBar(percent, tail);
}

void CTerminalView::ShowInstallFailure() {
  line(streams_.err, text("text_fail_retry"));
  if (!advice_.empty()) line(streams_.err, text("text_fail_advice") + " " + platform::printableText(advice_));
}

void CTerminalView::EnterFinishState(bool succeeded) {
  if (!succeeded) {
    endBar();
    return;
  }
  line(streams_.out,
       text("finish_label") + " " + text("install_path_text") + " " + platform::printableText(GetInstallFolder()));
}

void CTerminalView::OpenUrl(const std::string& url) {
  if (verbose_) line(streams_.out, text("terminal_product_page") + " " + platform::printableText(url));
}

void CTerminalView::showLogFile(const std::string& path, bool asFailure) {
  line(asFailure ? streams_.err : streams_.out, text("terminal_log_file") + " " + platform::printableText(path));
}

void CTerminalView::showStopped() {
  line(streams_.err, text("terminal_stopped"));
}
