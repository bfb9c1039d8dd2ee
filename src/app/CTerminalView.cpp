#include "CTerminalView.h"

#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <utility>

#include "install/InstallFolder.h"
#include "install/MessageKind.h"
#include "install/RoadText.h"
#include "platform/Text.h"

namespace {

constexpr std::array<const char*, 16> kLanguageNames = {
    "english", "japanese", "chinese",     "spanish", "german",    "french",     "russian", "portuguese",
    "arabic",  "italiano", "chinesetrad", "korean",  "nederland", "indonesian", "turkish", "hindi"};

const char* messageName(int kind) {
  switch (kind) {
    case MessageKind::kAppExist:
      return "AppExistDesText";
    case MessageKind::kPathError:
      return "PathErrorDesText";
    case MessageKind::kInstallRunTimeOut:
      return "InstallRunTimeOutDesText";
    case MessageKind::kMd5Fail:
      return "MD5FailDesText";
    case MessageKind::kUrlFail:
      return "UrlFailDexText";
    case MessageKind::kInternetFail:
      return "InternetFailDesText";
    case MessageKind::kInternetTimeout:
      return "InternetTimeoutDesText";
    case MessageKind::kNoEnoughSpace:
      return "NoEnoughSpaceDesText";
    default:
      return "";
  }
}

// Drops the skin's inline markup: every "{...}" run.
std::string plainText(std::string_view marked) {
  std::string out;
  bool inTag = false;
  for (char c : marked) {
    if (c == '{')
      inTag = true;
    else if (c == '}')
      inTag = false;
    else if (!inTag)
      out += c;
  }
  return out;
}

void collect(const tinyxml2::XMLElement* element, std::map<std::string, std::string>& texts) {
  for (; element != nullptr; element = element->NextSiblingElement()) {
    const char* name = element->Attribute("name");
    const char* text = element->Attribute("text");
    if (name && text && !texts.count(name)) texts[name] = plainText(platform::toValidUtf8(text));
    collect(element->FirstChildElement(), texts);
  }
}

}  // namespace

CTerminalView::CTerminalView(std::string installFolder, std::string softwareName, int languageIndex, bool answerYes,
                             const std::string& languageFolder)
    : chosen_(std::move(installFolder)),
      softwareName_(std::move(softwareName)),
      language_(languageIndex),
      answerYes_(answerYes),
      terminal_(isatty(STDOUT_FILENO) == 1),
      texts_(readLanguageTexts(languageFolder + languageFileName(languageIndex))) {}

std::string CTerminalView::languageFileName(int languageIndex) {
  if (languageIndex < 0 || languageIndex >= static_cast<int>(kLanguageNames.size())) languageIndex = 0;
  return std::string("language_") + kLanguageNames[static_cast<std::size_t>(languageIndex)] + ".xml";
}

int CTerminalView::languageIndexOf(const std::string& text) {
  // The codes are the setup's own (a downloader without the "jp" variant).
  for (std::size_t i = 0; i < kLanguageNames.size(); ++i) {
    const int index = static_cast<int>(i);
    if (text == road::languageCode(index, 0) || text == kLanguageNames[i]) return index;
  }
  if (text == "jp") return 1;
  const auto number = platform::parseLeadingInt64(text);
  if (number && std::to_string(*number) == text && *number >= 0 && *number < 16) return static_cast<int>(*number);
  return -1;
}

std::map<std::string, std::string> CTerminalView::readLanguageTexts(const std::string& path) {
  std::map<std::string, std::string> texts;
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return texts;
  collect(doc.RootElement(), texts);
  return texts;
}

std::string CTerminalView::text(const std::string& name) const {
  const auto it = texts_.find(name);
  return it == texts_.end() ? std::string() : it->second;
}

std::string CTerminalView::GetInstallFolder() {
  return installFolderFor(chosen_, softwareName_);
}

int CTerminalView::ShowMessage(int kind) {
  if (terminal_ && lastPrinted_ >= 0) std::cout << "\n";
  lastPrinted_ = -1;
  const std::string message = text(messageName(kind));
  std::cout << "[message " << kind << "] " << platform::printableText(message.empty() ? messageName(kind) : message)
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
