/*
 * Parses small XML layouts into a control tree and checks the resulting geometry, window
 * attributes, log lines and error texts without opening a host window. A LayoutBuilder reads the
 * XML with help from a skin package and fills a WindowCore; rectangles are read only after the
 * core has been given a size and laid out. The tests use fresh cores and builders, so a failed or
 * odd layout leaves nothing behind for the next one. What they share is the skin package, which
 * supplies layout files, includes and images.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "uikit/controls/Button.h"
#include "uikit/controls/Label.h"
#include "uikit/core/Container.h"
#include "uikit/core/LayoutBuilder.h"
#include "uikit/core/SkinPackage.h"
#include "uikit/core/WindowCore.h"

using uikit::Rect;

namespace {

// The static initialiser runs on the first call only, so the resource is opened once and later
// callers get the same package. The error text is local and dropped here; an unusable package
// shows up as failing builds in the tests.
std::shared_ptr<const uikit::SkinPackage> testPackage() {
  std::string error;
  static std::shared_ptr<const uikit::SkinPackage> pkg = uikit::SkinPackage::openResource("ZIPRES", 138, error);
  return pkg;
}

// One layout with the rectangles it must produce, given as left, top, right, bottom in window
// pixels. Only controls listed in expected are looked up, so a hidden control can be left out of
// the list.
struct LayoutCase {
  const char* what;
  const char* xml;
  std::vector<std::pair<const char*, Rect>> expected;
};

TEST(Layout, SizesAndPositionsOfSmallLayouts) {
  // The first case worked through: the insets leave 90 of 100 pixels in height. Control a takes
  // 20, c takes 10 plus its own padding of 2 and 3, and the two gaps take 4 each, so b gets 90 -
  // 20 - 15 - 8 = 47 and runs from 29 to 76. Then c starts at 76 + 4 + 2 = 82. In the case of
  // three equal columns, 100 / 3 gives 33, 33 and, with the remainder, 34.
  const LayoutCase cases[] = {
      {"column: fixed, shared, padding, child padding, inset",
       R"(<Window size="200,100"><VerticalLayout inset="10,5,10,5" childpadding="4">
            <Control name="a" height="20"/><Control name="b"/>
            <Control name="c" height="10" width="50" padding="5,2,0,3"/></VerticalLayout></Window>)",
       {{"a", {10, 5, 190, 25}}, {"b", {10, 29, 190, 76}}, {"c", {15, 82, 65, 92}}}},
      {"row: spacers centre a fixed control",
       R"(<Window size="200,40"><HorizontalLayout><Control name="l"/>
            <Button name="b" width="60" height="20" padding="0,5,0,0"/><Control name="r"/></HorizontalLayout></Window>)",
       {{"l", {0, 0, 70, 40}}, {"b", {70, 5, 130, 25}}, {"r", {130, 0, 200, 40}}}},
      {"padding 289 left and right centres a 72-pixel logo in 650",
       R"(<Window size="650,100"><VerticalLayout><Control name="logo" height="72" padding="289,0,289,0"/>
            </VerticalLayout></Window>)",
       {{"logo", {289, 0, 361, 72}}}},
      {"shared space: the last one takes the remainder",
       R"(<Window size="100,10"><HorizontalLayout><Control name="a"/><Control name="b"/><Control name="c"/>
            </HorizontalLayout></Window>)",
       {{"a", {0, 0, 33, 10}}, {"b", {33, 0, 66, 10}}, {"c", {66, 0, 100, 10}}}},
      {"hidden children take no space",
       R"(<Window size="100,100"><VerticalLayout><Control name="a" height="30" visible="false"/>
            <Control name="b" height="30"/></VerticalLayout></Window>)",
       {{"b", {0, 0, 100, 30}}}},
      {"container overlaps; fixed size sits top-left; float uses pos",
       R"(<Window size="100,100"><Container inset="5,5,5,5"><Control name="full"/>
            <Control name="fixed" width="20" height="10" padding="1,2,0,0"/>
            <Control name="fl" float="true" pos="10,10,30,40"/></Container></Window>)",
       {{"full", {5, 5, 95, 95}}, {"fixed", {6, 7, 26, 17}}, {"fl", {10, 10, 30, 40}}}},
      {"tab layout lays out the selected page only",
       R"(<Window size="100,50"><TabLayout name="t" selectedid="1"><Control name="p0"/>
            <VerticalLayout name="p1" inset="2,2,2,2"><Control name="in1" height="10"/></VerticalLayout>
            </TabLayout></Window>)",
       {{"p1", {0, 0, 100, 50}}, {"in1", {2, 2, 98, 12}}}},
      {"an include inside a container inserts the file's root control there",
       R"(<Window size="100,50"><VerticalLayout><Control name="top" height="5"/>
            <Include source="parts\Row.xml"/><Control name="rest"/></VerticalLayout></Window>)",
       {{"inc_row", {0, 5, 100, 25}}, {"inc_a", {0, 5, 10, 25}}, {"rest", {0, 25, 100, 50}}}},
      {"a scrolling column gives the bar its width",
       R"(<Window size="100,100"><Include source="scrollbar.xml"/><VerticalLayout vscrollbar="true">
            <Control name="tall" height="300"/></VerticalLayout></Window>)",
       {{"tall", {0, 0, 91, 300}}}},
  };
  for (const auto& c : cases) {
    // A new core per case keeps names such as "a" and "b", which several layouts reuse, from being
    // found in an earlier tree.
    uikit::WindowCore core(testPackage());
    uikit::LayoutBuilder builder(testPackage());
    std::string error;
    ASSERT_TRUE(builder.buildWindowFromText(c.xml, core, error)) << c.what << ": " << error;
    // No host window exists to set the size, so the layout's own size attribute is applied by
    // hand; without it the shared space would have nothing to be computed from.
    core.resize(core.attributes().size.cx, core.attributes().size.cy);
    core.layoutIfNeeded();
    for (auto& [name, rect] : c.expected) {
      auto* ctl = core.findByName(name);
      ASSERT_TRUE(ctl) << c.what << ": " << name;
      EXPECT_EQ(ctl->rect(), rect) << c.what << ": " << name << " is " << ctl->rect().left << "," << ctl->rect().top
                                   << "," << ctl->rect().right << "," << ctl->rect().bottom;
    }
  }
}

// Fonts without an id are numbered from 0 in document order, and an explicit id moves the count
// on: the list here gives 0, 1, 8 and then 9. The Default element supplies attributes for buttons
// that do not set them themselves.
TEST(Layout, WindowAttributesFontsAndDefaults) {
  uikit::WindowCore core(testPackage());
  uikit::LayoutBuilder builder(testPackage());
  std::string error;
  ASSERT_TRUE(builder.buildWindowFromText(
      R"(<Window size="650,560" sizebox="4,4,6,6" caption="0,0,0,310" roundcorner="2,2" showshadow="false"
           linkfontcolor="#ff28bf74" linkhoverfontcolor="#ffe18407" disabledfontcolor="#ff999999">
         <Font name="Tahoma" size="14"/><Font name="Tahoma" size="13"/><Font id="8" name="Tahoma" size="10"/>
         <Font name="Microsoft YaHei" size="20" bold="true"/>
         <Default name="Button" value="textcolor=&quot;#FF112233&quot; height=&quot;28&quot;"/>
         <VerticalLayout><Button name="b1"/><Button name="b2" height="40"/></VerticalLayout></Window>)",
      core, error))
      << error;
  const auto& a = core.attributes();
  EXPECT_EQ(a.size, (uikit::Size{650, 560}));
  EXPECT_EQ(a.sizeBox, (Rect{4, 4, 6, 6}));
  // The fourth caption value is the height of the drag band, 310 pixels from the top, not a margin
  // from the bottom; the isCaption checks below depend on that.
  EXPECT_EQ(a.caption.bottom, 310);
  EXPECT_EQ(a.linkFontColor, 0xff28bf74u);
  EXPECT_EQ(a.linkHoverFontColor, 0xffe18407u);
  EXPECT_EQ(a.disabledFontColor, 0xff999999u);
  EXPECT_EQ(core.fonts().spec(1).size, 13);
  EXPECT_EQ(core.fonts().spec(8).size, 10);
  EXPECT_EQ(core.fonts().spec(9).face, "Microsoft YaHei");  // follows the last id
  EXPECT_TRUE(core.fonts().spec(9).bold);
  auto* b1 = dynamic_cast<uikit::Button*>(core.findByName("b1"));
  auto* b2 = dynamic_cast<uikit::Button*>(core.findByName("b2"));
  ASSERT_TRUE(b1 && b2);
  EXPECT_EQ(b1->textColor(), 0xFF112233u);
  EXPECT_EQ(b1->fixedHeight(), 28);
  EXPECT_EQ(b2->fixedHeight(), 40);  // own attribute wins over the Default list
  core.resize(650, 560);
  core.layoutIfNeeded();
  // The buttons are 28 and 40 high and end at y = 68, so y = 100 is free caption area, while y =
  // 400 lies below the band that ends at 310.
  EXPECT_TRUE(core.isCaption(100, 100));
  EXPECT_FALSE(core.isCaption(10, 10));  // over a button
  EXPECT_FALSE(core.isCaption(100, 400));
}

TEST(Layout, UnknownElementsAndAttributesAreLoggedOnceEachAndSkipped) {
  // The capture has to exist before the build, because the messages are written while the XML is
  // read.
  uikittest::KitLogCapture log;
  uikit::WindowCore core(testPackage());
  uikit::LayoutBuilder builder(testPackage());
  std::string error;
  ASSERT_TRUE(builder.buildWindowFromText(
      R"(<Window size="100,100" frobnicate="1"><VerticalLayout><Gadget name="g"><Label name="inner"/></Gadget>
         <Label name="l" sparkle="yes" text="hi"/></VerticalLayout></Window>)",
      core, error))
      << error;
  EXPECT_EQ(log.count("frobnicate"), 1);
  EXPECT_EQ(log.count("<Gadget>"), 1);
  EXPECT_EQ(log.count("sparkle"), 1);
  // An unknown element is dropped together with its children, even when a child is of a known
  // type; an unknown attribute costs only itself, so the label below keeps its text.
  EXPECT_FALSE(core.findByName("inner"));
  ASSERT_TRUE(core.findByName("l"));
  EXPECT_EQ(core.findByName("l")->text(), "hi");
}

// Covers a file that does not parse, an include whose target is absent and a layout that is itself
// absent. The message must name the cause, and for an include that is the included file rather
// than the one including it.
TEST(Layout, BadLayoutsFailWithAClearError) {
  struct Case {
    const char* file;
    const char* expect;
  } cases[] = {{"Broken.xml", "not valid XML"},
               {"MissingInclude.xml", "no_such_file.xml"},
               {"NoSuchLayout.xml", "NoSuchLayout.xml"}};
  for (const auto& c : cases) {
    uikit::WindowCore core(testPackage());
    uikit::LayoutBuilder builder(testPackage());
    std::string error;
    EXPECT_FALSE(builder.buildWindow(c.file, core, error)) << c.file;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    // A failed build must not leave a half-built tree in the core.
    EXPECT_FALSE(core.root());
  }
  std::string error;
  uikit::LayoutBuilder builder(testPackage());
  // Text without a root element and empty text are both errors, not empty trees.
  EXPECT_FALSE(builder.buildTreeFromText("just text", error));
  EXPECT_FALSE(builder.buildTreeFromText("", error));
}

// Language files are built without a WindowCore, as plain trees from which texts are copied by
// control name. The lookup goes through the page first, so a name is searched only below that
// page.
TEST(Layout, LanguageFileBuildsAsAFreeTree) {
  uikit::LayoutBuilder builder(testPackage());
  std::string error;
  auto tree = builder.buildTree("language\\language_arabic.xml", error);
  ASSERT_TRUE(tree) << error;
  auto* page = tree->findByName("main_page");
  ASSERT_TRUE(page);
  auto* item = page->findByName("ok_btn");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->text(), "تثبيت");
}

}  // namespace
