// The layouts parse, assemble (includes), refer only to images the package
// holds, cut their state images inside the image files, and carry the window
// attributes, fonts and list items the installer is designed around.
#include <gtest/gtest.h>
#include <strings.h>

#include <map>
#include <string>
#include <vector>

#include "ImageHeader.h"
#include "ImageString.h"
#include "LayoutTree.h"
#include "SkinFolder.h"
#include "platform/Text.h"

namespace skintest {
namespace {

// Assembles each layout from the staged skin folder into a LayoutTree and checks the result, so
// controls are seen where their includes place them. Two helpers prepare data for the tests:
// resolveFonts turns the font elements into an indexed table, and imageUses collects the image
// attributes of controls and default lists. The tests then compare the trees with tables of
// expected values, with the headers of the image files, or, for fixed sizes, with the room the
// enclosing box offers. Every test builds its own trees, and element pointers taken from a tree
// are used while that tree is alive.
const char* const kWindowLayouts[] = {"InstallMainWnd.xml", "MessageBox.xml", "MessageBox_down.xml", "transWnd.xml"};
// Holds the window layouts above plus the files without a body check of their own. A new layout
// file belongs here, and also in the list above if it must have exactly one body.
const char* const kAllLayouts[] = {"InstallMainWnd.xml",  "InstallSetting.xml",  "InstallCustom.xml",
                                   "InstallFinished.xml", "InstallRunning.xml",  "scrollbar.xml",
                                   "MessageBox.xml",      "MessageBox_down.xml", "transWnd.xml"};
// Written by the language package; the layouts include it.
const char* const kLanguagePackageFiles[] = {"License.xml"};

bool fromLanguagePackage(const std::string& file) {
  for (const char* f : kLanguagePackageFiles) {
    // Case is ignored because an include may spell the file name differently from this list.
    if (strcasecmp(f, file.c_str()) == 0) return true;
  }
  return false;
}

// Include targets that must exist; the language package's files only once present.
void expectIncludesResolved(const LayoutTree& tree) {
  for (const std::string& missing : tree.missingIncludes()) {
    // A missing file is excused only when it belongs to the language package and the source folder
    // lacks it too. If the sources hold it but the staged folder does not, the staging went wrong
    // and the test fails.
    if (fromLanguagePackage(missing) && !SkinFolder::sources().find(missing)) continue;
    ADD_FAILURE() << "missing include " << missing;
  }
}

TEST(SkinLayouts, EveryLayoutParsesAndAssembles) {
  const SkinFolder skin = SkinFolder::staged();
  for (const char* file : kAllLayouts) {
    SCOPED_TRACE(file);
    LayoutTree tree(skin, file);
    // The message is evaluated only when the check fails, so front is never called on an empty
    // list.
    EXPECT_TRUE(tree.errors().empty()) << tree.errors().front();
    expectIncludesResolved(tree);
  }
  for (const char* file : kWindowLayouts) {
    LayoutTree tree(skin, file);
    // Stops the test on a null window, since a layout without one has nothing further worth
    // checking.
    ASSERT_NE(tree.window(), nullptr) << file;
    EXPECT_EQ(tree.bodyCount(), 1) << file;
  }
  LayoutTree scrollbars(skin, "scrollbar.xml");
  ASSERT_NE(scrollbars.window(), nullptr);
  EXPECT_EQ(scrollbars.defaults().size(), 2u);
}

TEST(SkinLayouts, WindowAttributes) {
  const struct {
    const char* file;
    const char* attribute;
    const char* value;
  } rows[] = {
      {"InstallMainWnd.xml", "size", "650,560"},
      {"InstallMainWnd.xml", "sizebox", "4,4,6,6"},
      {"InstallMainWnd.xml", "caption", "0,0,0,310"},
      {"InstallMainWnd.xml", "roundcorner", "2,2"},
      {"InstallMainWnd.xml", "showshadow", "false"},
      {"InstallMainWnd.xml", "linkfontcolor", "#ff28bf74"},
      {"InstallMainWnd.xml", "linkhoverfontcolor", "#ffe18407"},
      {"MessageBox.xml", "size", "500,190"},
      {"MessageBox.xml", "sizebox", "4,4,6,6"},
      {"MessageBox.xml", "caption", "0,0,0,60"},
      {"MessageBox_down.xml", "size", "452,190"},
      {"MessageBox_down.xml", "caption", "0,0,0,60"},
      {"MessageBox_down.xml", "roundcorner", "2,2"},
      {"MessageBox_down.xml", "linkfontcolor", "#ff90c34c"},
      {"MessageBox_down.xml", "linkhoverfontcolor", "#ff74f962"},
      {"transWnd.xml", "size", "320,320"},
      {"transWnd.xml", "sizebox", "0,0,0,0"},
      {"transWnd.xml", "caption", "0,0,0,320"},
      {"transWnd.xml", "transparent", "true"},
  };
  const SkinFolder skin = SkinFolder::staged();
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " " + row.attribute);
    // The tree is built anew for each row and has to outlive v, which points into a document the
    // tree owns.
    LayoutTree tree(skin, row.file);
    ASSERT_NE(tree.window(), nullptr);
    // tinyxml2 matches attribute names with regard to case, and the value is compared as text, so
    // "650, 560" with a space would fail.
    const char* v = tree.window()->Attribute(row.attribute);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v, row.value);
  }
  // The message box has square corners.
  LayoutTree box(skin, "MessageBox.xml");
  ASSERT_NE(box.window(), nullptr);
  EXPECT_EQ(box.window()->Attribute("roundcorner"), nullptr);
}

// The flags default to false so that a table row can give just face and size.
struct FontRow {
  std::string face;
  int size;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// The font list by index, resolved as the kit does: a Font without id takes the
// index after the previous one; a later font with the same id replaces it.
std::map<int, FontRow> resolveFonts(const LayoutTree& tree) {
  std::map<int, FontRow> fonts;
  int next = 0;
  for (const tinyxml2::XMLElement* f : tree.fonts()) {
    // For fonts written with no id, id 5 and no id, the indexes are 0, 5 and 6. The count goes on
    // from the last id, not from the highest one seen.
    const int id = f->IntAttribute("id", next);
    // A missing name becomes an empty face, because a std::string must not be built from null. A
    // missing size reads as 0 and missing flags as false.
    FontRow row{f->Attribute("name") ? f->Attribute("name") : "", f->IntAttribute("size"), f->BoolAttribute("bold"),
                f->BoolAttribute("italic"), f->BoolAttribute("underline")};
    // Assignment, not insert, is what lets a later font replace an earlier one with the same id.
    fonts[id] = row;
    next = id + 1;
  }
  return fonts;
}

TEST(SkinLayouts, MainWindowFontList) {
  const FontRow designed[] = {
      {"Tahoma", 14},
      {"Tahoma", 13},
      {"Tahoma", 18, true},
      {"Tahoma", 12},
      {"Tahoma", 13},
      {"Tahoma", 13, false, true},
      {"Times New Roman", 14},
      {"Tahoma", 14},
      {"Tahoma", 10},
      {"Times New Roman", 10},
      {"Tahoma", 18},
      {"Tahoma", 14},
      {"Microsoft YaHei", 12},
      {"Tahoma", 13},
      {"Tahoma", 12},
      {"Tahoma", 12, false, true},
      {"Tahoma", 13, false, false, true},
      {"Microsoft YaHei", 20},
      {"Microsoft YaHei", 16},
      {"Microsoft YaHei", 12},
      {"Microsoft YaHei", 18},
  };
  LayoutTree tree(SkinFolder::staged(), "InstallMainWnd.xml");
  const auto fonts = resolveFonts(tree);
  // Equal size together with the presence check for each index below proves that the ids run from
  // 0 to 20 with no gap and no extra. The position in the table is the font's index, so rows must
  // not be reordered.
  ASSERT_EQ(fonts.size(), std::size(designed));
  for (int i = 0; i < static_cast<int>(std::size(designed)); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(fonts.count(i));
    const FontRow& f = fonts.at(i);
    EXPECT_EQ(f.face, designed[i].face);
    EXPECT_EQ(f.size, designed[i].size);
    EXPECT_EQ(f.bold, designed[i].bold);
    EXPECT_EQ(f.italic, designed[i].italic);
    EXPECT_EQ(f.underline, designed[i].underline);
  }
}

TEST(SkinLayouts, DialogFontLists) {
  LayoutTree box(SkinFolder::staged(), "MessageBox.xml");
  auto fonts = resolveFonts(box);
  ASSERT_EQ(fonts.size(), 2u);
  // The map's operator[] adds an empty row for a missing index, so a wrong id shows up as a failed
  // face or size comparison and not as a crash.
  EXPECT_EQ(fonts[0].face, "Tahoma");
  EXPECT_EQ(fonts[0].size, 12);
  EXPECT_EQ(fonts[1].size, 14);
  LayoutTree trans(SkinFolder::staged(), "transWnd.xml");
  // The rows hold copies of the text, so the variable can be reused for another tree.
  fonts = resolveFonts(trans);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].face, "Microsoft YaHei");
  EXPECT_EQ(fonts[0].size, 18);
}

// One image attribute as written, with the file it stands in, or "Default" and the list's name for
// an entry of a default list. These are copies and don't depend on the tree.
struct ImageUse {
  std::string file;
  std::string attribute;
  std::string value;
};

std::vector<ImageUse> imageUses(const LayoutTree& tree) {
  std::vector<ImageUse> uses;
  auto isImageAttribute = [](const std::string& name) {
    // Matches names that end in "image" in any case: for "bkimage" the comparison starts at offset
    // 2. The length test comes first, so the pointer can't land before the start of a short name.
    return name.size() >= 5 && strcasecmp(name.c_str() + name.size() - 5, "image") == 0;
  };
  for (const LayoutNode& n : tree.nodes()) {
    for (const tinyxml2::XMLAttribute* a = n.element->FirstAttribute(); a; a = a->Next()) {
      if (isImageAttribute(a->Name())) uses.push_back({n.file, a->Name(), a->Value()});
    }
  }
  for (const tinyxml2::XMLElement* d : tree.defaults()) {
    // A default list packs its attributes into one value, so it has to be split before the names
    // can be tested. A missing value is treated as an empty list.
    for (const auto& [name, value] : parseAttributeList(d->Attribute("value") ? d->Attribute("value") : "")) {
      if (isImageAttribute(name)) uses.push_back({"Default " + std::string(d->Attribute("name")), name, value});
    }
  }
  return uses;
}

TEST(SkinLayouts, EveryImageExistsAndEverySourceLiesInsideIt) {
  const SkinFolder skin = SkinFolder::staged();
  int checked = 0;
  // Walking the window layouts is enough for included files too, because their controls are nodes
  // of the including window's tree.
  for (const char* file : kWindowLayouts) {
    LayoutTree tree(skin, file);
    for (const ImageUse& use : imageUses(tree)) {
      SCOPED_TRACE(use.file + " " + use.attribute + "=" + use.value);
      const auto image = parseImageString(use.value);
      ASSERT_TRUE(image);
      // The lookup ignores case and slash direction, so spellings that differ from the archive
      // pass here.
      const auto path = skin.find(image->file);
      ASSERT_TRUE(path) << "no such image in the package";
      const ImageHeader h = readImageHeader(*path);
      ASSERT_NE(h.format, ImageHeader::Format::Unknown);
      if (image->source) {
        const auto& s = *image->source;
        // The rectangle is left, top, right, bottom, with right and bottom just past the last
        // pixel. In an 80 by 20 strip, 60,0,80,20 is the fourth cell and passes, while 61,0,81,20
        // fails. Empty and reversed rectangles fail as well.
        EXPECT_TRUE(s[0] >= 0 && s[1] >= 0 && s[0] < s[2] && s[1] < s[3] && s[2] <= h.width && s[3] <= h.height);
        if (image->corner) {
          const auto& c = *image->corner;
          // Opposite corner insets must not overlap inside the source: for a part 20 pixels wide,
          // 10 and 10 fit, 10 and 11 don't.
          EXPECT_LE(c[0] + c[2], s[2] - s[0]);
          EXPECT_LE(c[1] + c[3], s[3] - s[1]);
        }
      }
      if (h.format == ImageHeader::Format::Bmp) {
        // The text must match exactly, including case and the leading alpha; an absent mask reads
        // as empty and fails.
        EXPECT_EQ(image->mask.value_or(""), "#FFFF00FF") << "bitmaps have no alpha: the mask makes them transparent";
      }
      ++checked;
    }
  }
  // Guards against passing without work: if trees came out empty or attributes stopped being
  // recognised, the loops above would check nothing.
  EXPECT_GT(checked, 80);
}

TEST(SkinLayouts, ImagesTheCodeNamesExist) {
  const SkinFolder skin = SkinFolder::staged();
  // This list is independent of the layouts, so a picture that no layout mentions is still
  // required. Both slash styles appear, and find accepts either.
  std::vector<std::string> paths = {"skin\\anima\\1.png",     "skin\\anima\\2.png",
                                    "skin\\anima\\3.png",     "skin/backgroud_complete.png",
                                    "skin\\message_help.png", "skin\\message_exclamation.png"};
  for (int n = 0; n <= 20; ++n) paths.push_back(platform::formatText("skin/gif/bg%.2d.png", n));
  for (const std::string& p : paths) EXPECT_TRUE(skin.find(p)) << p;
}

TEST(SkinLayouts, DesignedSpellingMismatchesResolveOnlyWithoutCase) {
  // The layouts spell these differently from the archive; the kit's lookup
  // ignores case and slash direction, and the mismatch is kept on purpose.
  const SkinFolder skin = SkinFolder::staged();
  const struct {
    const char* layoutSpelling;
    const char* archivePath;
  } rows[] = {{"skin\\btn_Start_now.png", "skin/btn_start_now.png"}, {"skin\\Combo_over.png", "skin/combo_over.png"}};
  for (const auto& row : rows) {
    EXPECT_TRUE(skin.existsExactly(row.archivePath)) << row.archivePath;
    // Fails once the layout spelling in this table becomes the archive's own, which would leave
    // the case-blind lookup untested.
    EXPECT_FALSE(skin.existsExactly(row.layoutSpelling)) << row.layoutSpelling;
    EXPECT_TRUE(skin.find(row.layoutSpelling)) << row.layoutSpelling;
  }
  LayoutTree tree(skin, "InstallMainWnd.xml");
  bool startNowUsed = false;
  // This search does respect case, so it proves that the main window still uses the differing
  // spelling and the table row above is not stale.
  for (const ImageUse& use : imageUses(tree))
    startNowUsed |= use.value.find("skin\\btn_Start_now.png") != std::string::npos;
  EXPECT_TRUE(startNowUsed);
}

TEST(SkinLayouts, LanguageListHoldsTheSixteenLanguagesInOrder) {
  const char* texts[] = {" English",    " 日本語",           " 简体中文", " Español",  " Deutsch",  " Français",
                         " Русский",    " Português",        " العربية",  " Italiano", " 繁體中文", " 한국어",
                         " Nederlands", " Bahasa Indonesia", " Türkçe",   "    हिंदी"};
  LayoutTree tree(SkinFolder::staged(), "InstallMainWnd.xml");
  const auto combos = tree.named("language_combox");
  ASSERT_EQ(combos.size(), 1u);
  // childrenOf wants an index, while named returns pointers into the nodes() vector; subtracting
  // the start of the vector turns one into the other.
  const int comboIndex = static_cast<int>(combos[0] - tree.nodes().data());
  const auto items = tree.childrenOf(comboIndex);
  ASSERT_EQ(items.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]->type(), "ListItem");
    EXPECT_EQ(items[i]->attr("text").value_or(""), texts[i]);
    std::string hint = texts[i];
    // The list text carries leading spaces and the tooltip must not: the last entry loses four,
    // the others one.
    hint.erase(0, hint.find_first_not_of(' '));
    EXPECT_EQ(items[i]->attr("tooltip").value_or(""), hint);
    // An absent attribute counts as "false", so this demands that the first item, and no other, is
    // selected.
    EXPECT_EQ(items[i]->attr("selected").value_or("false"), i == 0 ? "true" : "false");
    // An item without a height reads as 0 and fails, so the height has to be written on each item.
    EXPECT_EQ(items[i]->intAttr("height").value_or(0), 28);
  }
}

// Fixed-size children of a fixed-size box, with their margins and the box's
// inset, must fit in it along the box's axis; otherwise the kit cuts them off.
TEST(SkinLayouts, FixedSizeChildrenFitTheirBoxes) {
  const SkinFolder skin = SkinFolder::staged();
  for (const char* file : kWindowLayouts) {
    LayoutTree tree(skin, file);
    for (int i = 0; i < static_cast<int>(tree.nodes().size()); ++i) {
      const LayoutNode& box = tree.nodes()[i];
      const bool vertical = box.type() == "VerticalLayout";
      if (!vertical && box.type() != "HorizontalLayout") continue;
      // No inset means zero on all sides, but a malformed one ends the test, as no sum could be
      // trusted after it.
      const auto inset = parseRect(box.attr("inset").value_or("0,0,0,0"));
      ASSERT_TRUE(inset);
      // A box without a size along its axis has no fixed limit, so the sum is skipped for it.
      if (const auto extent = box.intAttr(vertical ? "height" : "width")) {
        // For a vertical box of height 100 with inset 0,10,0,10 and two children of height 30 with
        // padding 0,5,0,5, used is 20 + 40 + 40 = 100, which just fits.
        int used = vertical ? (*inset)[1] + (*inset)[3] : (*inset)[0] + (*inset)[2];
        for (const LayoutNode* child : tree.childrenOf(i)) {
          // Hidden and floating children are left out of the sum, as they take no room in the row
          // or column.
          if (child->attr("visible").value_or("true") == "false" || child->attr("float").value_or("") == "true") {
            continue;
          }
          const auto pad = parseRect(child->attr("padding").value_or("0,0,0,0"));
          ASSERT_TRUE(pad);
          used += vertical ? (*pad)[1] + (*pad)[3] : (*pad)[0] + (*pad)[2];
          // A child without a fixed size adds only its padding here; it has no size of its own to
          // hold against the box.
          used += child->intAttr(vertical ? "height" : "width").value_or(0);
        }
        EXPECT_LE(used, *extent) << box.file << " " << box.type() << " " << box.attr("name").value_or("(unnamed)");
      }
      // Across the axis every fixed child must fit on its own.
      const auto across = box.intAttr(vertical ? "width" : "height");
      if (!across) continue;
      // Children are compared one at a time here, since across the axis they lie next to each
      // other's extent and don't add up. Hidden and floating children are measured too.
      for (const LayoutNode* child : tree.childrenOf(i)) {
        const auto pad = parseRect(child->attr("padding").value_or("0,0,0,0"));
        const auto size = child->intAttr(vertical ? "width" : "height");
        // Without a fixed size across the axis there is nothing to compare.
        if (!pad || !size) continue;
        // In a vertical box of width 300 with inset 10,0,10,0, a child of width 270 with padding
        // 5,0,5,0 needs 20 + 10 + 270 = 300 and fits exactly.
        const int need = vertical ? (*inset)[0] + (*inset)[2] + (*pad)[0] + (*pad)[2] + *size
                                  : (*inset)[1] + (*inset)[3] + (*pad)[1] + (*pad)[3] + *size;
        EXPECT_LE(need, *across) << box.file << " child " << child->attr("name").value_or(child->type());
      }
    }
  }
}

}  // namespace
}  // namespace skintest
