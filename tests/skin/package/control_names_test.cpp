// Every control the installer's code finds by name is in the layout it is
// looked up in, written in the file it belongs to, of the kind the code uses,
// and only once (the kit returns the first match, so a duplicate would hide it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutTree.h"
#include "SkinFolder.h"

namespace skintest {
namespace {

// The window and file fields differ wherever an include is involved: "minbtn" is looked up through
// InstallMainWnd.xml but written in InstallSetting.xml. Rows for controls that must be absent
// leave file and type empty, because only the window and the name are read for them.
struct NamedControl {
  const char* window;  // the layout the window is built from
  const char* name;
  const char* file;  // the file the control is written in
  const char* type;  // element name
};

// Main window: controls of the window class, the install road, the language
// switch (items of "install_page" that have a control), the carousel.
const NamedControl kMainWindow[] = {
    {"InstallMainWnd.xml", "main_tablayout", "InstallMainWnd.xml", "TabLayout"},
    {"InstallMainWnd.xml", "backgroudlayout", "InstallSetting.xml", "VerticalLayout"},
    {"InstallMainWnd.xml", "minbtn", "InstallSetting.xml", "Button"},
    {"InstallMainWnd.xml", "closebtn", "InstallSetting.xml", "Button"},
    {"InstallMainWnd.xml", "anima_text_1", "InstallSetting.xml", "Label"},
    {"InstallMainWnd.xml", "anima_text_2", "InstallSetting.xml", "Label"},
    {"InstallMainWnd.xml", "anima_text_3", "InstallSetting.xml", "Label"},
    {"InstallMainWnd.xml", "text_product_name", "InstallSetting.xml", "Text"},
    {"InstallMainWnd.xml", "text_fail_retry", "InstallSetting.xml", "Text"},
    {"InstallMainWnd.xml", "page_layout", "InstallSetting.xml", "TabLayout"},
    {"InstallMainWnd.xml", "set_layout", "InstallSetting.xml", "TabLayout"},
    {"InstallMainWnd.xml", "license_text_layout", "InstallSetting.xml", "VerticalLayout"},
    {"InstallMainWnd.xml", "license_text", "InstallSetting.xml", "RichEdit"},
    {"InstallMainWnd.xml", "select_language_text", "InstallSetting.xml", "Label"},
    {"InstallMainWnd.xml", "language_combox", "InstallSetting.xml", "Combo"},
    {"InstallMainWnd.xml", "install_path_text", "InstallSetting.xml", "Label"},
    {"InstallMainWnd.xml", "install_file_path_edit", "InstallSetting.xml", "Edit"},
    {"InstallMainWnd.xml", "browser_btn", "InstallSetting.xml", "Button"},
    {"InstallMainWnd.xml", "space_need", "InstallSetting.xml", "Label"},
    {"InstallMainWnd.xml", "space_free", "InstallSetting.xml", "Label"},
    {"InstallMainWnd.xml", "agree_improvement_checkbox", "InstallSetting.xml", "CheckBox"},
    {"InstallMainWnd.xml", "agree_improvement", "InstallSetting.xml", "Text"},
    {"InstallMainWnd.xml", "install_btn", "InstallCustom.xml", "Button"},
    {"InstallMainWnd.xml", "license_checkbox", "InstallCustom.xml", "CheckBox"},
    {"InstallMainWnd.xml", "license_link", "InstallCustom.xml", "Text"},
    {"InstallMainWnd.xml", "install_setting", "InstallCustom.xml", "Button"},
    {"InstallMainWnd.xml", "start_app", "InstallFinished.xml", "Button"},
    {"InstallMainWnd.xml", "img_warning", "InstallFinished.xml", "Control"},
    {"InstallMainWnd.xml", "text_fail_advice", "InstallFinished.xml", "Text"},
    {"InstallMainWnd.xml", "image_play", "InstallRunning.xml", "VerticalLayout"},
    {"InstallMainWnd.xml", "image_play_option1", "InstallRunning.xml", "Option"},
    {"InstallMainWnd.xml", "image_play_option2", "InstallRunning.xml", "Option"},
    {"InstallMainWnd.xml", "image_play_option3", "InstallRunning.xml", "Option"},
    {"InstallMainWnd.xml", "install_progress", "InstallRunning.xml", "Progress"},
    {"InstallMainWnd.xml", "install_label", "InstallRunning.xml", "Label"},
    {"InstallMainWnd.xml", "install_minbtn", "InstallRunning.xml", "Button"},
};

// Product configuration labels, read from the main window by name.
const char* const kConfigurationLabels[] = {"Downloader_id",
                                            "Software_id",
                                            "Site_id",
                                            "Language_id",
                                            "Software_name",
                                            "Software_version",
                                            "Process_name",
                                            "Download_url",
                                            "Extra_download_url",
                                            "Install_url",
                                            "Banner_url",
                                            "Licensefile_url",
                                            "Md5",
                                            "Filesize",
                                            "ProductSize",
                                            "Cnet_download_url",
                                            "Md5_extra",
                                            "Gif_duration",
                                            "product_url_english",
                                            "product_url_japanese",
                                            "product_url_german",
                                            "product_url_russian",
                                            "product_url_french",
                                            "product_url_spanish",
                                            "product_url_portuguese",
                                            "product_url_italiano",
                                            "product_url_chinesesimp",
                                            "product_url_chinesetrad"};

// The licence controls the language switch copies from.
const char* const kLicenceControls[] = {
    "license_english",    "license_japanese",   "license_chinese",     "license_spanish",
    "license_german",     "license_french",     "license_russian",     "license_portuguese",
    "license_arabic",     "license_italiano",   "license_chinesetrad", "license_korean",
    "license_nederlands", "license_indonesian", "license_turkish",     "license_hindi"};

// Names repeat across windows here, since a name has to be unique only within the layout it is
// looked up in. The same name may also have another kind in another window: "msg_question" is a
// Label in MessageBox.xml and a Text in MessageBox_down.xml, so the rows can't be shared between
// the two.
const NamedControl kDialogs[] = {
    {"MessageBox.xml", "closebtn", "MessageBox.xml", "Button"},
    {"MessageBox.xml", "minbtn", "MessageBox.xml", "Button"},
    {"MessageBox.xml", "btn_yes", "MessageBox.xml", "Button"},
    {"MessageBox.xml", "btn_no", "MessageBox.xml", "Button"},
    {"MessageBox.xml", "msg_describe", "MessageBox.xml", "Text"},
    {"MessageBox.xml", "msg_question", "MessageBox.xml", "Label"},
    {"MessageBox.xml", "iconimage", "MessageBox.xml", "Control"},
    {"MessageBox_down.xml", "closebtn", "MessageBox_down.xml", "Button"},
    {"MessageBox_down.xml", "minbtn", "MessageBox_down.xml", "Button"},
    {"MessageBox_down.xml", "btn_yes", "MessageBox_down.xml", "Button"},
    {"MessageBox_down.xml", "btn_no", "MessageBox_down.xml", "Button"},
    {"MessageBox_down.xml", "msg_describe", "MessageBox_down.xml", "Text"},
    {"MessageBox_down.xml", "msg_question", "MessageBox_down.xml", "Text"},
    {"transWnd.xml", "foreImage", "transWnd.xml", "VerticalLayout"},
    {"transWnd.xml", "version", "transWnd.xml", "Label"},
};

// Names the code acts on only when a layout has them; the shipped layouts do not.
const NamedControl kDesignedAbsent[] = {
    {"InstallMainWnd.xml", "finish_label", "", ""},
    {"InstallMainWnd.xml", "step_last", "", ""},
    {"InstallMainWnd.xml", "finish_btn", "", ""},
    {"InstallMainWnd.xml", "cancel_btn", "", ""},
    {"InstallMainWnd.xml", "install_closebtn", "", ""},
    {"InstallMainWnd.xml", "image_play_option4", "", ""},
    {"InstallMainWnd.xml", "anima_text_4", "", ""},
    {"InstallMainWnd.xml", "anima_text_extra_1", "", ""},
    {"InstallMainWnd.xml", "extra_text", "", ""},
    {"transWnd.xml", "closebtn", "", ""},
    {"transWnd.xml", "minbtn", "", ""},
};

// Checks one row against a tree the caller has already built from c.window; the window itself
// isn't opened here. A failed ASSERT leaves only this function, so callers carry on with their
// next row and one run reports all the wrong names.
void expectPresent(const LayoutTree& tree, const NamedControl& c) {
  // The failures below are raised on the same source lines for each row, so the trace is what
  // tells which control was meant.
  SCOPED_TRACE(std::string(c.window) + ": " + c.name);
  const auto found = tree.named(c.name);
  // Zero matches means the control is gone, two means a duplicate. It has to be an ASSERT because
  // the next lines read found[0].
  ASSERT_EQ(found.size(), 1u);
  // This is the file of the node itself, so a control moved from one included file to another
  // fails here even though the window would still find it.
  EXPECT_EQ(found[0]->file, c.file);
  EXPECT_EQ(found[0]->type(), c.type);
}

// One tree serves the whole table, which works only while each row of kMainWindow names
// InstallMainWnd.xml. A row for another window would still be searched for in this tree; such rows
// go in kDialogs.
TEST(SkinControlNames, MainWindowControls) {
  LayoutTree tree(SkinFolder::staged(), "InstallMainWnd.xml");
  // Checked before the rows, so that a layout that doesn't load gives one clear failure and not a
  // long list of controls that seem to be missing.
  ASSERT_TRUE(tree.errors().empty());
  for (const NamedControl& c : kMainWindow) expectPresent(tree, c);
}

TEST(SkinControlNames, ConfigurationLabelsAreInvisibleLabelsOfTheMainWindow) {
  LayoutTree tree(SkinFolder::staged(), "InstallMainWnd.xml");
  for (const char* name : kConfigurationLabels) {
    // The row is a temporary that lives until the call returns, which is long enough because
    // expectPresent keeps no reference to it. The file is given with its folder, as the tree
    // reports it for an included file.
    expectPresent(tree, {"InstallMainWnd.xml", name, "configure/configure.xml", "Label"});
    const auto found = tree.named(name);
    // The ASSERT in expectPresent ended only that call, so the count is tested again before
    // found[0] is read. The failure has already been reported there, and no second one is needed.
    if (found.size() == 1) {
      // A label without the attribute yields an empty string and fails too: "false" has to be
      // written out, because a label is not hidden by default.
      EXPECT_EQ(found[0]->attr("visible").value_or(""), "false") << name;
    }
  }
  // The layout that carries the data page's name must also be unique, and a VerticalLayout.
  const auto page = tree.named("Product_config");
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0]->type(), "VerticalLayout");
}

TEST(SkinControlNames, LicenceControlsOfTheMainWindow) {
  // The license file comes with the language package, so its absence is reported once here and
  // ends the test, ahead of sixteen failures for the single controls.
  ASSERT_TRUE(SkinFolder::staged().find("License.xml"));
  LayoutTree tree(SkinFolder::staged(), "InstallMainWnd.xml");
  for (const char* name : kLicenceControls)
    expectPresent(tree, {"InstallMainWnd.xml", name, "License.xml", "RichEdit"});
}

TEST(SkinControlNames, DialogControls) {
  const SkinFolder skin = SkinFolder::staged();
  // The tree is rebuilt for each row because the rows move from window to window. That parses a
  // file several times but leaves the rows free to stand in any order.
  for (const NamedControl& c : kDialogs) {
    LayoutTree tree(skin, c.window);
    // In the test body an ASSERT ends the whole test, so the rows after a broken layout are not
    // checked in that run.
    ASSERT_TRUE(tree.errors().empty()) << c.window;
    expectPresent(tree, c);
  }
}

TEST(SkinControlNames, NamesThatTheShippedLayoutsLeaveOut) {
  const SkinFolder skin = SkinFolder::staged();
  // Adding one of these controls to a layout switches on code that has been idle so far, so this
  // failure asks for a decision: move the row to a table of present controls, with its file and
  // type.
  for (const NamedControl& c : kDesignedAbsent) {
    LayoutTree tree(skin, c.window);
    EXPECT_TRUE(tree.named(c.name).empty()) << c.window << ": " << c.name;
  }
}

TEST(SkinControlNames, TheCarouselPageAndTheDataPageAreTheDesignedTabItems) {
  LayoutTree tree(SkinFolder::staged(), "InstallMainWnd.xml");
  const auto tabs = tree.named("main_tablayout");
  ASSERT_EQ(tabs.size(), 1u);
  // childrenOf takes an index, and named returns pointers into the node array, so the distance
  // from the array's start is the index. This holds only for pointers taken from this same tree.
  const auto items = tree.childrenOf(static_cast<int>(tabs[0] - tree.nodes().data()));
  // The order is fixed as well: item 0 holds the settings pages, item 1 the carousel and item 2
  // the configuration data.
  ASSERT_EQ(items.size(), 3u);
  // True when a control of that name is the item or lies at any depth below it.
  auto holds = [&](const LayoutNode* item, const std::string& name) {
    // Walk up from the named control to the tab item.
    for (const LayoutNode* n : tree.named(name)) {
      // The walk starts at the control itself and follows parent indexes until a negative one
      // marks the top. For "Download_url" it climbs through its enclosing layouts until it meets
      // items[2].
      for (int at = static_cast<int>(n - tree.nodes().data()); at >= 0; at = tree.nodes()[at].parent) {
        // Comparing addresses is enough, since the item pointer and the nodes come from one array.
        if (&tree.nodes()[at] == item) return true;
      }
    }
    // Also reached when no control has the name, so a missing control fails the expectation just
    // as a misplaced one does.
    return false;
  };
  EXPECT_TRUE(holds(items[0], "page_layout"));
  EXPECT_TRUE(holds(items[0], "set_layout"));
  EXPECT_TRUE(holds(items[1], "image_play"));
  EXPECT_TRUE(holds(items[2], "Download_url"));
  // Tab indexes count from 0, so the window opens on the settings item. The attribute must be
  // written out, as a missing one gives an empty string.
  EXPECT_EQ(tabs[0]->attr("selectedid").value_or(""), "0");
  EXPECT_EQ(tree.named("set_layout")[0]->attr("selectedid").value_or(""), "1");
  EXPECT_EQ(tree.named("page_layout")[0]->attr("selectedid").value_or(""), "0");
}

}  // namespace
}  // namespace skintest
