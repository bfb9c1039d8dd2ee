#include "MainWindowRules.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "config/DownloaderType.h"
#include "engine/CDownLoadImpl.h"
#include "install/InstallFolder.h"
#include "platform/Text.h"

namespace mainwnd {

float downloadPercentage(std::int64_t downloaded, std::int64_t total, std::int32_t downloaderType) {
  const DownloaderTypeRules rules = rulesOf(toDownloaderType(downloaderType));
  const float base = rules.progressBase;
  const float span = rules.progressSpan;
  if (total <= 0 || downloaded <= 0) return base;
  const double share = std::min(1.0, static_cast<double>(downloaded) / static_cast<double>(total));
  return base + static_cast<float>(share) * span;
}

std::string browsedFolder(std::string_view picked, std::string_view brandFolder) {
  return installFolderFor(picked, brandFolder);
}

bool isBlankFolderText(std::string_view text) {
  return platform::trimBlanks(text).empty();
}

int panelHeight(bool useHeight, bool folded) {
  return useHeight && folded ? kFoldedHeight : kOpenHeight;
}

PanelRule::Action PanelRule::step(Trigger trigger, int shownItem) {
  Action action;
  const int item = trigger == Trigger::LicenceLink ? 0 : 1;
  if (trigger == Trigger::SettingButton) {
    // A press folds only when the button opened the panel and its own item is showing; with the
    // other item showing it switches instead.
    if (byButton_ && shownItem == item) {
      byButton_ = false;
      return action;  // fold
    }
    action.sendSettingEvent = true;
    action.selectItem = item;
    action.open = true;
    byButton_ = true;
    return action;
  }
  if (byLink_ && shownItem == item) {
    byLink_ = false;
    return action;  // fold
  }
  action.selectItem = item;
  action.open = true;
  byLink_ = true;
  return action;
}

int chooseLanguageItem(const std::vector<bool>& itemVisible, int wanted) {
  const int count = static_cast<int>(itemVisible.size());
  // The range test comes first, so a negative or too large wanted index counts as hidden.
  auto visible = [&](int i) { return i >= 0 && i < count && itemVisible[static_cast<std::size_t>(i)]; };
  if (visible(wanted)) return wanted;
  if (visible(0)) return 0;
  for (int i = 0; i < count; ++i)
    if (visible(i)) return i;
  return 0;
}

std::string adviceAddress(std::string_view advice, const std::vector<std::string>& downloadUrls,
                          std::int32_t downloaderType) {
  if (!advice.empty()) return std::string(advice);
  const std::optional<bool> wantCdn = rulesOf(toDownloaderType(downloaderType)).adviceWantsCdn;
  if (!wantCdn) return {};
  for (const std::string& url : downloadUrls)
    if (CDownLoadImpl::isCdnAddress(url) == *wantCdn) return url;
  return {};
}

int dotForNextSlide(int nextSlideIndex, int dotCount) {
  if (nextSlideIndex == 1) return dotCount >= 2 ? 2 : 1;
  if (nextSlideIndex == 2) return dotCount >= 3 ? 3 : 1;
  return 1;
}

std::string fillTextTemplate(std::string_view text, std::string_view value) {
  std::string out;
  bool filled = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) {
      // Testing "%%" before "%s" makes "%%s" come out as a literal "%s".
      if (text[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (text[i + 1] == 's' && !filled) {
        // The value is not scanned again, so percent signs in it survive.
        out += value;
        filled = true;
        ++i;
        continue;
      }
    }
    // A lone or trailing "%" and a second "%s" are copied unchanged.
    out += text[i];
  }
  return out;
}

std::string slideName(std::string_view pattern, int slide, int count) {
  std::string out;
  const int numbers[] = {slide, count};
  std::size_t used = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 2, "%d") == 0 && used < std::size(numbers)) {
      out += std::to_string(numbers[used++]);
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return used == std::size(numbers) ? out : std::to_string(slide) + " / " + std::to_string(count);
}

std::chrono::milliseconds configurationWaitLimit(int serverAttempts, std::chrono::milliseconds requestLimit) {
  constexpr int kRequestsPerQuery = 3;
  return serverAttempts * kRequestsPerQuery * 2 * requestLimit;
}

}  // namespace mainwnd
