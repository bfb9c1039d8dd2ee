#include "CTerminalView.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "TerminalLine.h"
#include "install/InstallFolder.h"
#include "install/MessageKind.h"
#include "language/LanguageText.h"
#include "platform/CurlDefaults.h"
#include "platform/Text.h"

namespace {

// Columns of the terminal behind `stream`; COLUMNS, then 80, when it tells none.
int readWidth(std::FILE* stream) {
  winsize size{};
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    const int value = std::atoi(columns);
    if (value > 0) return value;
  }
  return 80;
}

// Writes and flushes. The terminal is for the person in front of it and the
// exit code tells the result, so text a closed terminal does not take is let go.
void show(std::FILE* stream, const std::string& text) {
  (void)std::fputs(text.c_str(), stream);
  (void)std::fflush(stream);
}

// The plain texts of every page of a language's file; the first of a name wins.
std::map<std::string, std::string> languageTexts(int languageIndex) {
  std::map<std::string, std::string> texts;
  // The order of the pages matters: an item name found in install_page hides the same name in the
  // two later pages.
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
  // A text of blanks alone has no first position, and substr would throw on npos, so it becomes an
  // empty string.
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

// A missing or empty item gives back its own name, so a gap in a language file shows up as an item
// name. ShowMessage relies on this to notice a question without a text.
std::string CTerminalView::text(const std::string& name) const {
  const auto it = texts_.find(name);
  return it == texts_.end() || it->second.empty() ? name : oneLine(it->second);
}

std::string CTerminalView::GetInstallFolder() {
  return installFolderFor(chosen_, softwareName_);
}

void CTerminalView::endBar() {
  // The cursor waits at the start of the bar's line: the next line goes below it.
  show(streams_.out, shownBar_.empty() ? "" : "\n");
  shownBar_.clear();
}

int CTerminalView::width() {
  // Read at every redraw (one ioctl): a width marked stale by SIGWINCH
  // would be read late wherever the signal is handled late, and a line
  // drawn for the old width wraps on the new one.
  return readWidth(streams_.out);
}

void CTerminalView::line(std::FILE* stream, const std::string& text) {
  endBar();
  show(stream, text + "\n");
}

int CTerminalView::ShowMessage(MessageKind kind) {
  const MessageTexts texts = messageTexts(kind);
  std::string message = text(std::string(texts.description));
  if (kind == MessageKind::kProxyAuth) {
    // Replaced as text, never used as a format.
    if (const auto at = message.find("%s"); at != std::string::npos) {
      message.replace(at, 2, platform::refusingProxy());
    }
  }
  if (!texts.question.empty()) {
    const std::string question = text(std::string(texts.question));
    if (question != texts.question) message += " " + question;
  }
  // The kinds the road raises all tell of something that went wrong.
  line(streams_.err, message);
  if (!streams_.askOnInput) return 1;
  show(streams_.out, text("terminal_press_enter") + " ");
  std::string answer;
  std::getline(std::cin, answer);
  return 1;
}

void CTerminalView::drawBar(int percent, const std::string& label, const std::vector<std::string>& extras) {
  // Without a terminal there is no bar: a file or a pipe gets only the
  // messages and the result.
  if (!streams_.barOnOut) return;
  // The line is drawn from its start with everything below it erased, and
  // the cursor goes back to its start: a terminal that re-wraps its lines
  // when it gets narrower keeps the cursor on the line's first row, so the
  // next redraw erases every row the old line was wrapped into.
  const std::string bar = "\r\x1b[J" + terminal::progressLine(percent, label, extras, width()) + "\r";
  // The engine reports many times a second; a line that says what the
  // screen already shows is not sent again.
  if (bar == shownBar_) return;
  show(streams_.out, bar);
  shownBar_ = bar;
}

void CTerminalView::SetInstallProgress(int barValue, const std::string& labelText) {
  // Before the download the road is testing the speed of the download
  // servers; the window's label would say "installing" already.
  drawBar(barValue, downloadSeen_ ? platform::printableText(labelText) : text("terminal_choosing"));
}

void CTerminalView::UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, std::string_view speedText,
                                           std::string_view remainingText) {
  downloaded_ = downloaded;
  downloadSeen_ = true;
  const int percent = total > 0 ? static_cast<int>(downloaded * 100 / total) : 0;
  std::vector<std::string> extras;
  for (std::string_view extra : {speedText, remainingText}) {
    if (!extra.empty()) extras.push_back(platform::printableText(std::string(extra)));
  }
  drawBar(percent, text("terminal_downloading") + " " + std::to_string(percent) + "%", extras);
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
