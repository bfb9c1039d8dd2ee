// The main window's rules that need no window: the progress percentage, the
// folder the Browse button proposes, the settings/licence panel, the
// language list's choice, the advice link's address, the slide dots. The
// window applies them to its controls; tests check them as tables.
//
// Pure functions and a small state value; any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mainwnd {

// The window's two heights: the pages alone, and the pages with the panel.
inline constexpr int kWidth = 650;
inline constexpr int kFoldedHeight = 360;

// The items of "main_tablayout": the page with the settings panel (the
// welcome and the finish page), then the install page.
enum class MainPage : int { kSettingsAndFinish = 0, kInstalling = 1 };
// The items of "page_layout" on the first of those: the welcome page's
// Install controls, then the finish page.
enum class LowerPage : int { kWelcome = 0, kFinish = 1 };
constexpr int toInt(MainPage page) {
  return static_cast<int>(page);
}
constexpr int toInt(LowerPage page) {
  return static_cast<int>(page);
}
inline constexpr int kOpenHeight = 560;

// The bar's value while downloading: 10..90 for type 3 (the first tenth
// belongs to the speed test), 0..90 for the others. A total of zero or less,
// a negative count or a count beyond the total never leaves that range.
float downloadPercentage(std::int64_t downloaded, std::int64_t total, std::int32_t downloaderType);

// The folder a picked folder becomes: unchanged when it already holds the
// brand folder name (case-sensitive), else with "/" + brand appended
// ("/" gives "/Brevio", "/opt/" gives "/opt/Brevio").
std::string browsedFolder(std::string_view picked, std::string_view brandFolder);

// An install folder field that is empty or only blanks names no folder.
bool isBlankFolderText(std::string_view text);

// "SetPanelHeight": the height the window gets.
int panelHeight(bool useHeight, bool folded);

// The settings/licence panel below the pages. The settings button and the
// two links (licence, settings) open it on their item of "set_layout",
// switch it to their item, or fold it again.
class PanelRule {
 public:
  enum class Trigger { SettingButton, LicenceLink, SettingLink };
  struct Action {
    bool sendSettingEvent = false;  // "DownloaderInfo00"/"DownloadSetting"
    std::optional<int> selectItem;  // item of "set_layout" to select
    bool open = false;              // true: 560 high; false: fold to 360
  };

  // `shownItem` is the item "set_layout" shows now.
  Action step(Trigger trigger, int shownItem);

  bool openedByButton() const { return byButton_; }
  bool openedByLink() const { return byLink_; }

 private:
  bool byButton_ = false;
  bool byLink_ = false;
};

// "SelectLanguageItem": the wanted item when it is visible, else item 0
// when visible, else the first visible item, else 0.
int chooseLanguageItem(const std::vector<bool>& itemVisible, int wanted);

// The address the failure page's advice link opens: the advice address the
// road set, else the first configured download address that suits the
// downloader type (types 1 and 3: not a CDN address; type 2: a CDN
// address; others: none).
std::string adviceAddress(std::string_view advice, const std::vector<std::string>& downloadUrls,
                          std::int32_t downloaderType);

// The slide dot (1 based) a slide tick selects for the next slide index.
int dotForNextSlide(int nextSlideIndex, int dotCount);

// What a screen reader calls a slide dot: the language's "Slide %d of %d"
// with the dot's number and the number of dots, in that order.
std::string slideName(std::string_view pattern, int slide, int count);

// How long an Install pressed before the configuration arrived waits for it:
// as long as the configuration may take by design, its service attempts,
// each a query of up to three requests that may each take the request limit
// to connect and as long again for the answer.
std::chrono::milliseconds configurationWaitLimit(int serverAttempts, std::chrono::milliseconds requestLimit);

// "Retry" after a Try again, else "First".
inline std::string_view funnelLabel(bool retry) {
  return retry ? "Retry" : "First";
}

// A template of a language file with its one "%s" replaced by `value` and
// "%%" made "%". The templates are package data, never a format string; a
// template without "%s" is shown as it is.
std::string fillTextTemplate(std::string_view text, std::string_view value);

}  // namespace mainwnd
