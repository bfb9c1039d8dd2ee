// The linked skin package as the installer sees it: found as "ZIPRES" 138,
// every window layout and language file builds with the kit without a single
// complaint (unknown element or attribute, missing image), and the
// configuration labels read back by name from the main window.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../uikit/UiTestSupport.h"
#include "uikit/core/Container.h"
#include "uikit/core/LayoutBuilder.h"
#include "uikit/core/SkinPackage.h"
#include "uikit/core/TabLayout.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/frame/WindowFrame.h"
#include "uikit/host/HeadlessHost.h"

namespace {

// A window whose layout file is chosen by the test. The file name is also part of the window class
// name, so windows for different layouts have different class names.
class Window : public uikit::WindowFrame {
 public:
  explicit Window(std::string file) : file_(std::move(file)) {}
  std::string GetWindowClassName() const override { return "QM_SkinTest_" + file_; }
  std::string GetSkinFile() override { return file_; }
  std::string GetSkinFolder() override { return "skin\\"; }

 private:
  std::string file_;
};

class EmbeddedSkinTest : public uikittest::HeadlessTest {
 protected:
  std::vector<std::string> lines() const { return log_.lines(); }
  // Paints the window at its layout size, so every image it names is loaded.
  static void paint(Window& w) {
    // Layout has to be settled before painting. The picture itself is not looked at: painting is
    // done for the complaints it may log, and the surface is released at once.
    w.core().layoutIfNeeded();
    cairo_surface_destroy(w.core().paintImage());
  }

  // Collects the kit's log during a test. Comparing its lines with an empty vector, rather than
  // checking a count, makes a failure print the complaints themselves.
  uikittest::KitLogCapture log_;
};

TEST_F(EmbeddedSkinTest, PackageIsLinkedAsZipres138) {
  std::string error;
  auto package = uikit::UiApplication::package("ZIPRES", 138, error);
  ASSERT_TRUE(package) << error;
  for (const char* file : {"InstallMainWnd.xml", "MessageBox.xml", "MessageBox_down.xml", "transWnd.xml", "License.xml",
                           "configure\\configure.xml", "skin\\btn_Start_now.png"})
    EXPECT_TRUE(package->contains(file)) << file;
  EXPECT_FALSE(uikit::UiApplication::package("ZIPRES", 139, error));
}

TEST_F(EmbeddedSkinTest, WindowsBuildAndPaintWithoutComplaints) {
  for (const char* file : {"InstallMainWnd.xml", "MessageBox.xml", "MessageBox_down.xml", "transWnd.xml"}) {
    SCOPED_TRACE(file);
    // There is no delete in the test: Close() followed by pumping the host ends the window, and w
    // is not used after that.
    auto* w = new Window(file);
    ASSERT_TRUE(w->Create(nullptr, file));
    paint(*w);
    // Every tab page too: hidden pages are not painted otherwise.
    if (std::string(file) == "InstallMainWnd.xml") {
      // Tab layouts with their page counts, so 2 means pages 0 and 1. The first entry is spelled
      // as a pair to let the compiler deduce the type of the braced ones.
      for (auto [tab, items] : {std::pair{"main_tablayout", 2}, {"page_layout", 2}, {"set_layout", 2}}) {
        for (int i = 0; i < items; ++i) {
          ASSERT_TRUE(w->Find<uikit::TabLayout>(tab));
          w->Find<uikit::TabLayout>(tab)->selectItem(i);
          paint(*w);
        }
        // Back to the first page, so the next tab layout is walked with this one in its starting
        // state.
        w->Find<uikit::TabLayout>(tab)->selectItem(0);
      }
    }
    w->Close();
    host().pump();
  }
  EXPECT_EQ(lines(), std::vector<std::string>{});
}

TEST_F(EmbeddedSkinTest, ConfigurationLabelsReadBackByName) {
  auto* w = new Window("InstallMainWnd.xml");
  ASSERT_TRUE(w->Create(nullptr, "main"));
  const struct {
    const char* label;
    const char* value;
  } cases[] = {{"Downloader_id", "170"}, {"Gif_duration", "3"}};
  for (auto& c : cases) {
    // The label belongs to the window, so its text is compared before the window is closed.
    auto* label = w->FindOptional(c.label);
    ASSERT_TRUE(label) << c.label;
    EXPECT_EQ(label->text(), c.value) << c.label;
  }
  w->Close();
  host().pump();
  EXPECT_EQ(lines(), std::vector<std::string>{});
}

TEST_F(EmbeddedSkinTest, EveryLanguageFileBuilds) {
  std::string error;
  auto package = uikit::UiApplication::package("ZIPRES", 138, error);
  ASSERT_TRUE(package) << error;
  const char* files[] = {"english",   "japanese",   "chinese", "spanish",  "german",      "french",
                         "russian",   "portuguese", "arabic",  "italiano", "chinesetrad", "korean",
                         "nederland", "indonesian", "turkish", "hindi"};
  for (const char* name : files) {
    const std::string file = std::string("language\\language_") + name + ".xml";
    SCOPED_TRACE(file);
    uikit::LayoutBuilder builder(package);
    auto tree = builder.buildTree(file, error);
    ASSERT_TRUE(tree) << error;
    auto* install = dynamic_cast<uikit::Container*>(tree->findByName("install_page"));
    auto* message = dynamic_cast<uikit::Container*>(tree->findByName("message_page"));
    ASSERT_TRUE(install && message);
    // The 49 designed items, and those added for screen readers, the waiting
    // Install button, a proxy that asks for credentials, a busy download
    // folder and the still-running setup.
    EXPECT_EQ(install->count() + message->count(), 49u + 6u);
    EXPECT_FALSE(tree->findByName("access_slide")->text().empty());
    EXPECT_NE(message->findByName("ProxyAuthDesText"), nullptr);
    EXPECT_NE(message->findByName("DownloadBusyDesText"), nullptr);
    EXPECT_FALSE(tree->findByName("start_app")->text().empty());
  }
  EXPECT_EQ(lines(), std::vector<std::string>{});
}

}  // namespace
