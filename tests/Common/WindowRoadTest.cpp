// The main window over a real install road (the signed test product served
// by our fault server on 127.0.0.1): a setup that does not finish in time,
// then Try again while it still runs, which is refused with a message of its
// own, not the one about the product running.
#include <filesystem>

#include "FaultServer.h"
#include "TestPki.h"
#include "WindowTestSupport.h"
#include "language/LanguageText.h"
#include "platform/EmbeddedSignature.h"
#include "uikit/host/HeadlessWindow.h"

namespace {

namespace fs = std::filesystem;
using windowtest::MainWindowTest;
using windowtest::pumpUntil;

// Answers every message box that opens, whenever it opens (a box the road
// raises comes from the install thread, inside the GUI's loop): a timer of
// the GUI looks for one.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(std::function<void(uikit::WindowFrame&)> answer) : answer_(std::move(answer)) {
    timer_ = uikit::UiApplication::host().addTimer(10, [this] {
      uikit::WindowFrame* box = uikit::WindowFrame::FindWindow("MESSAGEBOX_UI_Frame");
      if (!box || !box->IsWindowVisible() || box->GetId() == answered_) return;
      answered_ = box->GetId();
      answer_(*box);
    });
  }
  ~BoxAnswerer() { uikit::UiApplication::host().removeTimer(timer_); }
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

 private:
  std::function<void(uikit::WindowFrame&)> answer_;
  unsigned timer_ = 0;
  uikit::WindowId answered_ = 0;
};

class WindowRoadTest : public MainWindowTest {
 protected:
  WindowRoadTest() : pki_(folders_.root().path()) {}

  // The hanging test product, signed by the test CA, served at `path`.
  void serveHangingSetup(const std::string& path) {
    const std::string file = folders_.root().path() + "hang.signed";
    fs::copy_file(std::string(QM_TESTPRODUCT_DIR) + "brevio_setup_hang", file, fs::copy_options::overwrite_existing);
    ASSERT_EQ(platform::EmbeddedSignature::sign(file, file, pki_.signerKey, pki_.signerCert), "");
    const std::string bytes = qmtest::readFile(file);
    files_.on(path, [bytes](const qmtest::FaultRequest& req, qmtest::FaultConnection& conn) {
      qmtest::FaultServer::serve(bytes, req, conn);
    });
    windowtest::useConfigurationLabels(
        {{"Download_url", files_.url(path)}, {"Extra_download_url", files_.url(path)}, {"Md5", qmtest::md5Hex(bytes)}});
  }

  qmtest::TestPki pki_;
  qmtest::FaultServer files_;
  qmtest::ScopedEnv hang_{"QM_TESTPRODUCT_HANG_MS", "4000"};
  qmtest::ScopedSetting trust_{"signature_trust_store", pki_.caCert};
  qmtest::ScopedSetting pass_{"test_setup_pass_ms", "2"};
  qmtest::ScopedSetting speed_{"test_speed_test_step_ms", "50"};
};

TEST_F(WindowRoadTest, TryAgainWhileTheTimedOutSetupRunsSaysSo) {
  serveHangingSetup("/hang/brevio_video_editor_setup.exe");
  open();
  std::vector<std::string> shown;
  std::vector<std::string> described;
  BoxAnswerer answerer([&](uikit::WindowFrame& box) {
    shown.push_back(uikit::TestDriver(box).text("msg_describe"));
    described.push_back(dynamic_cast<uikit::HeadlessWindow*>(box.hostWindow())->accessibleDescription());
    uikit::TestDriver(box).click("btn_yes");
  });
  ASSERT_TRUE(driver->click("install_btn"));
  ASSERT_TRUE(pumpUntil([&] { return !shown.empty() && !window->installRunning() && driver->visible("img_warning"); },
                        std::chrono::seconds(30)));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], language::LoadLanguageText("message_page", "InstallRunTimeOutDesText", 0));
  // The retry page has the focus on Try again, which its failure describes.
  EXPECT_EQ(window->core().focus(), window->Find("start_app"));

  ASSERT_TRUE(driver->click("start_app"));
  ASSERT_TRUE(pumpUntil([&] { return shown.size() == 2; }));
  EXPECT_EQ(shown[1], language::LoadLanguageText("message_page", "SetupStillRunningDesText", 0));
  EXPECT_NE(shown[1], language::LoadLanguageText("message_page", "AppExistDesText", 0));
  EXPECT_EQ(described[1], language::withoutMarkup(shown[1]));
  // Refused: the window stays on the retry page.
  EXPECT_FALSE(window->installRunning());
  EXPECT_EQ(driver->selectedIndex("main_tablayout"), 0);
}

}  // namespace
