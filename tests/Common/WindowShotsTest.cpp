// Screenshots of every page and message box of the installer's windows in
// six languages (English, Japanese, Chinese, Arabic, Hindi, Russian), for a
// person to look at: cut texts, missing glyphs, right-to-left layout.
// Runs only when QM_WINDOW_SHOTS names the folder to write them to:
//   QM_WINDOW_SHOTS=build/screens build/tests/Common/common_test --gtest_filter='WindowShots*'
#include <cstdlib>
#include <filesystem>

#include "Common/MessageBoxWnd.h"
#include "WindowTestSupport.h"
#include "language/LanguageTable.h"
#include "platform/Text.h"

namespace {

class WindowShots : public windowtest::MainWindowTest {};

TEST_F(WindowShots, EveryStateInSixLanguages) {
  const char* folder = std::getenv("QM_WINDOW_SHOTS");
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "QM_WINDOW_SHOTS is not set";
  std::filesystem::create_directories(folder);
  open();
  for (int index : {0, 1, 2, 8, 15, 6}) {
    const std::string name(language::at(index).eventName);
    auto shot = [&](const std::string& state) {
      driver->pump();
      EXPECT_TRUE(driver->renderPng(platform::formatText("%s/%s-%s.png", folder, name.c_str(), state.c_str())))
          << state;
    };
    window->EnterFinishState(false);  // back to the first page
    if (auto* page = window->Find<uikit::TabLayout>("page_layout")) page->selectItem(0);
    for (const char* n : {"text_fail_retry", "text_fail_advice", "img_warning"}) window->Find(n)->setVisible(false);
    window->SelectLanguageItem(index);
    window->SetPanelHeight(true, true);
    shot("1-welcome");
    driver->click("install_setting");
    shot("2-settings");
    driver->clickLink("license_link");
    shot("3-licence");
    driver->clickLink("license_link");
    window->ShowInstallPage();
    window->UpdateDownloadProgress(375, 1000, "", "");
    shot("4-installing");
    window->EnterFinishState(true);
    shot("5-finish");
    window->ShowInstallFailure();
    shot("6-retry");
    for (int k = 0; k <= toInt(MessageKind::kLast); ++k) {
      uikit::TestDriver::whenOpen("MESSAGEBOX_UI_Frame", [&](uikit::WindowFrame& box) {
        uikit::TestDriver(box).renderPng(std::string(folder) + "/" + name + "-message-" + std::to_string(k) + ".png");
        box.Close();
      });
      (new MessageBoxWnd(static_cast<MessageKind>(k), index))->Show(window);
    }
  }
}

}  // namespace
