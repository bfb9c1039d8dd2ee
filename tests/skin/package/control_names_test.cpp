// Every control the installer's code finds by name (the lists of
// Common/ControlNames.h, the names the language files and the carousel's
// numbering give) is in the layout it is looked up in, of the element the
// code uses, and only once (the kit returns the first match, so a duplicate
// would hide it).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Common/ControlNames.h"
#include "LayoutTree.h"
#include "SkinFolder.h"
#include "config/SkinLabels.h"

namespace skintest {
namespace {

// Controls the code reaches by a name it builds: the language switch sets
// every "install_page" item that has a control, and the carousel numbers its
// dots and captions; the shipped layouts have three slides.
const char* const kNamedByTheLanguageFiles[] = {"text_product_name", "select_language_text", "install_path_text",
                                                "agree_improvement"};

// The licence controls the language switch copies from.
const char* const kLicenceControls[] = {
    "license_english",    "license_japanese",   "license_chinese",     "license_spanish",
    "license_german",     "license_french",     "license_russian",     "license_portuguese",
    "license_arabic",     "license_italiano",   "license_chinesetrad", "license_korean",
    "license_nederlands", "license_indonesian", "license_turkish",     "license_hindi"};

// The layouts that leave out names the code acts on only when present.
const struct {
  const char* window;
  const char* name;
} kDesignedAbsent[] = {
    {"InstallMainWnd.xml", "image_play_option4"},
    {"InstallMainWnd.xml", "anima_text_4"},
    {"InstallMainWnd.xml", "anima_text_extra_1"},
    {"InstallMainWnd.xml", "extra_text"},
    {"transWnd.xml", "closebtn"},
    {"transWnd.xml", "minbtn"},
};

bool isOneOf(const std::string& element, std::string_view alternatives) {
  for (std::size_t at = 0; at <= alternatives.size();) {
    const std::size_t bar = std::min(alternatives.find('|', at), alternatives.size());
    if (alternatives.substr(at, bar - at) == element) return true;
    at = bar + 1;
  }
  return false;
}

void expectPresent(const LayoutTree& tree, std::string_view name, std::string_view element) {
  SCOPED_TRACE(std::string(name));
  const auto found = tree.named(std::string(name));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(isOneOf(found[0]->type(), element)) << found[0]->type() << " is not " << element;
}

TEST(SkinControlNames, EveryControlTheMainWindowNamesIsInItsLayout) {
  LayoutTree tree(SkinFolder::staged(), "InstallMainWnd.xml");
  ASSERT_TRUE(tree.errors().empty());
  for (const controls::Named& c : controls::kMainWindow) expectPresent(tree, c.name, c.element);
  for (const controls::Named& c : {controls::kClosebtn, controls::kMinbtn}) expectPresent(tree, c.name, c.element);
  for (const char* name : kNamedByTheLanguageFiles) expectPresent(tree, name, "Label|Text");
  for (int n = 1; n <= 3; ++n) {
    expectPresent(tree, std::string(controls::kSlideDotPrefix) + std::to_string(n), "Option");
    expectPresent(tree, std::string(controls::kCaptionPrefix) + std::to_string(n), "Label");
  }
  // The optional ones are left out of the shipped layouts.
  for (const controls::Named& c : controls::kMainWindowOptional) {
    EXPECT_TRUE(tree.named(std::string(c.name)).empty()) << c.name;
  }
}

TEST(SkinControlNames, ConfigurationLabelsAreInvisibleLabelsOfTheMainWindow) {
  LayoutTree tree(SkinFolder::staged(), "InstallMainWnd.xml");
  const auto page = tree.named(std::string(kConfigurationLabelsLayout));
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0]->type(), "VerticalLayout");
  const auto labels = tree.childrenOf(static_cast<int>(page[0] - tree.nodes().data()));
  ASSERT_GT(labels.size(), 20u);
  for (const LayoutNode* label : labels) {
    const std::string name = label->attr("name").value_or("");
    SCOPED_TRACE(name);
    EXPECT_EQ(label->file, std::string(kConfigurationLabelsFile));
    EXPECT_EQ(label->type(), "Label");
    EXPECT_EQ(label->attr("visible").value_or(""), "false");
    EXPECT_EQ(tree.named(name).size(), 1u) << "a label's name is found first elsewhere in the window";
  }
}

TEST(SkinControlNames, LicenceControlsOfTheMainWindow) {
  ASSERT_TRUE(SkinFolder::staged().find("License.xml"));
  LayoutTree tree(SkinFolder::staged(), "InstallMainWnd.xml");
  for (const char* name : kLicenceControls) expectPresent(tree, name, "RichEdit");
}

TEST(SkinControlNames, EveryControlTheBoxesAndTheTransitionWindowNameIsInTheirLayouts) {
  const SkinFolder skin = SkinFolder::staged();
  for (const char* layout : {"MessageBox.xml", "MessageBox_down.xml"}) {
    LayoutTree tree(skin, layout);
    ASSERT_TRUE(tree.errors().empty()) << layout;
    for (const controls::Named& c : controls::kMessageBox) {
      // The second layout, the fixed notice, has no icon of its own.
      if (std::string(layout) == "MessageBox_down.xml" && c.name == controls::kIconimage.name) continue;
      expectPresent(tree, c.name, c.element);
    }
  }
  LayoutTree transition(skin, "transWnd.xml");
  ASSERT_TRUE(transition.errors().empty());
  for (const controls::Named& c : controls::kTransitionWindow) expectPresent(transition, c.name, c.element);
}

TEST(SkinControlNames, NamesThatTheShippedLayoutsLeaveOut) {
  const SkinFolder skin = SkinFolder::staged();
  for (const auto& c : kDesignedAbsent) {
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
