// The sixteen language files: the shape the installer walks, the designed
// items in the designed order, and per item the same markup and printf
// conversions as English, since the code formats and renders every language
// the same way. Every text must render with installed fonts and fit the
// control that shows it.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "LanguageFile.h"
#include "LanguageTable.h"
#include "TextMarkup.h"
#include "TextMeasure.h"

namespace qm::skintest {
namespace {

// One expected item: where it stands in the file and its exact English text, which also serves as
// the pattern for the markup of the other languages.
struct DesignedItem {
  const char* page;
  const char* name;
  const char* english;
};

const DesignedItem kDesigned[] = {
    {"install_page", "select_language_text", "Select Language : "},
    {"install_page", "install_btn", "Install"},
    {"install_page", "install_setting", "Install Setting"},
    {"install_page", "license_link",
     "{f 1}{c #000000}I've read and agreed{/c}{/f} {f 1}{a}{u}{c #8372FF}Brevio License Agreement{/c}{/u}{/a}{/f}"},
    {"install_page", "browser_btn", "Browse"},
    {"install_page", "space_need", "Space required : 2.3M"},
    {"install_page", "space_free", "Space available : %.1fGB"},
    {"install_page", "install_label",
     "{f 4}{c #000000}Installing, please wait...{/c} {/f}{f 0}{c #8372FF}%0.f%%{/c}{/f}{f 4}{c #000000} "
     "completed.{/c}{/f}"},
    {"install_page", "install_path_text", "Installation Path:"},
    {"install_page", "install_minbtn", "Hide"},
    {"install_page", "install_closebtn", "Close"},
    {"install_page", "finish_label", "Brevio Video Editor has been installed successfully on your computer!"},
    {"install_page", "start_app", "Start"},
    {"install_page", "agree_improvement",
     "{f 1}Agreed to participate in the customer experience improvement plan!{/f}"},
    {"install_page", "extra_text",
     "{f 12}To avoid further data corruption, please do not install the program on the drive where your data is "
     "lost.{/f}"},
    {"install_page", "text_fail_retry", "{f 18}Installation failed, please try again.{/f}"},
    {"install_page", "retry_btn", "Try again"},
    {"install_page", "text_fail_advice",
     "{f 19}{c #555555}The program installation failed, you can try to reinstall it again. Or directly download the "
     "{/c}{/f}{f 19}{a}{u}{c #8372FF}installation package file{/c}{/u}{/a}{/f}{f 19}{c #555555} and install "
     "it.{/c}{/f}"},
    {"install_page", "anima_text_1", "Unlimited tracks allow you to edit videos as you want"},
    {"install_page", "anima_text_2", "Tons of audio and video materials are available"},
    {"install_page", "anima_text_3", "Customize functions as one pleases"},
    {"message_page", "ClickShortcutToLaunchText",
     "After the program is installed, please click the Brevio Video Editor shortcut on the desktop to launch the "
     "program."},
    {"message_page", "FinshDesText", ""},
    {"message_page", "FinshQueText", ""},
    {"message_page", "ReplaceDesText", "{f 1}You have already installed Brevio Video Editor on your computer.{/c}{/f}"},
    {"message_page", "ReplaceQueText", "Do you want to replace it?"},
    {"message_page", "CancelDesText", "{f 1}Are you sure to cancel installation?{/c}{/f}"},
    {"message_page", "CancelQueText", ""},
    {"message_page", "AppExistDesText",
     "{f 1}Brevio Video Editor is running now. If you want to re-install it， please close it firstly!{/c}{/f}"},
    {"message_page", "AppExistQueText", ""},
    {"message_page", "PathErrorDesText",
     "{f 1}The installation path you have selected is invalid. Please choose again!{/c}{/f}"},
    {"message_page", "PathErrorQueText", ""},
    {"message_page", "YesText", "Yes"},
    {"message_page", "NoText", "No"},
    {"message_page", "ReplaceText", "Replace"},
    {"message_page", "CancelText", "Cancel"},
    {"message_page", "InstallRunTimeOutDesText",
     "{f 1}It takes more time than expected to install it. As the installation file may be corrupt or missing, please "
     "install it  again!{/c}{/f}"},
    {"message_page", "InstallRunTimeOutQueText", ""},
    {"message_page", "MD5FailDesText", "{f 1}Failed to verify MD5, please install it again{/c}{/f}"},
    {"message_page", "MD5FailQueText", ""},
    {"message_page", "UrlFailDexText", "{f 1}Failed to connect to the server, please install it again{/c}{/f}"},
    {"message_page", "UrlFailQueText", ""},
    {"message_page", "InternetFailDesText",
     "{f 1}Your network is disconnected. Please check to see if the network is connected properly. {/c}{/f}"},
    {"message_page", "InternetFailQueText", ""},
    {"message_page", "InternetTimeoutDesText",
     "{f 1}Your download has been interrupted. Please check to see if the network is connected properly. {/c}{/f}"},
    {"message_page", "InternetTimeoutQueText", ""},
    {"message_page", "ConfirmText", "Confirm"},
    {"message_page", "NoEnoughSpaceDesText", "{f 1}Insufficient disk space! Please change the storage path.{/c}{/f}"},
    {"message_page", "OkButtonText", "OK"},
};

constexpr size_t kItemCount = sizeof(kDesigned) / sizeof(kDesigned[0]);

std::string pathOf(const LanguageInfo& language) {
  return LanguageTable::skinDir() + "/language/" + language.fileName;
}

// Takes its argument by value, so the caller's list keeps its order. Used where a translation may
// move things around within a sentence but may not add or drop any.
std::vector<std::string> sorted(std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  return values;
}

// Counts matches that do not overlap. The word must not be empty, or the search would never move
// forward.
size_t countOf(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
  return count;
}

// What the installer shows after formatting a template with the largest value
// it will get.
std::string formatted(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "%%") == 0) {
      out += '%';
      ++i;
    } else if (text.compare(i, 4, "%0.f") == 0) {
      out += "100";
      i += 3;
    } else if (text.compare(i, 4, "%.1f") == 0) {
      out += "999.9";
      i += 3;
    } else if (text.compare(i, 2, "%s") == 0) {
      out += "proxy.example.com:3128";  // the proxy's name
      ++i;
    } else if (text.compare(i, 2, "%d") == 0) {
      out += "99";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Items added to the designed ones, each page's at its end: the texts screen
// readers and the waiting Install button need, and the messages of a proxy
// that asks for credentials, of a busy download folder and of the
// still-running setup. Like the terminal's, translated in every language.
const DesignedItem kAdded[] = {
    {"install_page", "access_minimise", "Minimise"},
    {"install_page", "access_slide", "Slide %d of %d"},
    {"install_page", "install_preparing", "Preparing..."},
    {"message_page", "ProxyAuthDesText",
     "{f 1}The proxy server %s asks for a user name and password. Write them into the proxy address as "
     "http://user:password@host:port and try again.{/c}{/f}"},
    {"message_page", "DownloadBusyDesText",
     "{f 1}Another installer is already downloading Brevio Video Editor. Please wait until it has finished, then try "
     "again.{/c}{/f}"},
    {"message_page", "SetupStillRunningDesText",
     "{f 1}The setup from the last attempt is still running. Please wait until it has finished, then try "
     "again.{/f}"},
};

bool isAdded(const LanguageItem& item) {
  for (const DesignedItem& added : kAdded) {
    if (item.page == added.page && item.name == added.name) return true;
  }
  return false;
}

// The file's items in two lists: the designed ones and the added ones.
struct SplitItems {
  std::vector<LanguageItem> designed;
  std::vector<LanguageItem> added;
};

SplitItems split(const std::vector<LanguageItem>& items) {
  SplitItems out;
  for (const LanguageItem& item : items) (isAdded(item) ? out.added : out.designed).push_back(item);
  return out;
}

class LanguageFileTest : public ::testing::TestWithParam<LanguageInfo> {
 protected:
  void SetUp() override {
    file_ = std::make_unique<LanguageFile>(pathOf(GetParam()));
    ASSERT_TRUE(file_->faults().empty()) << GetParam().fileName << ": " << file_->faults().front();
    items_ = split(file_->items());
    ASSERT_EQ(items_.designed.size(), kItemCount) << GetParam().fileName;
  }

  const std::vector<LanguageItem>& designed() const { return items_.designed; }

  std::unique_ptr<LanguageFile> file_;
  SplitItems items_;
};

TEST(EnglishLanguageFile, HoldsTheShippedTextsExactly) {
  LanguageFile english(pathOf(LanguageTable::all().front()));
  ASSERT_TRUE(english.faults().empty());
  const SplitItems items = split(english.items());
  ASSERT_EQ(items.designed.size(), kItemCount);
  for (size_t i = 0; i < kItemCount; ++i) {
    EXPECT_EQ(items.designed[i].text, kDesigned[i].english) << kDesigned[i].name;
  }
}

TEST_P(LanguageFileTest, HasTheDesignedItemsInTheDesignedOrder) {
  EXPECT_EQ(file_->layoutName().rfind("language_", 0), 0u) << file_->layoutName();
  for (size_t i = 0; i < kItemCount; ++i) {
    EXPECT_EQ(designed()[i].page, kDesigned[i].page) << i;
    EXPECT_EQ(designed()[i].name, kDesigned[i].name) << i;
  }
}

// The added items: each page's come after its designed ones, in this order,
// translated, with the markup and conversions of English, and drawable.
TEST_P(LanguageFileTest, HasTheAddedTextsTranslatedAfterTheDesignedOnes) {
  ASSERT_EQ(items_.added.size(), std::size(kAdded));
  const auto& all = file_->items();
  const bool english = GetParam().index == 0;
  TextMeasure measure(GetParam().pangoLanguage);
  for (size_t i = 0; i < std::size(kAdded); ++i) {
    const LanguageItem& item = items_.added[i];
    SCOPED_TRACE(item.name + ": " + item.text);
    EXPECT_EQ(item.page, kAdded[i].page);
    EXPECT_EQ(item.name, kAdded[i].name);
    // Nothing of its own page follows it but other added items.
    const auto at = std::find_if(all.begin(), all.end(), [&](const LanguageItem& x) { return x.name == item.name; });
    for (auto it = at; it != all.end() && it->page == item.page; ++it) EXPECT_TRUE(isAdded(*it)) << it->name;
    if (english) {
      EXPECT_EQ(item.text, kAdded[i].english);
    } else {
      EXPECT_NE(item.text, kAdded[i].english);
    }
    EXPECT_EQ(sorted(TextMarkup::tags(item.text)), sorted(TextMarkup::tags(kAdded[i].english)));
    EXPECT_EQ(sorted(TextMarkup::printfConversions(item.text)),
              sorted(TextMarkup::printfConversions(kAdded[i].english)));
    EXPECT_EQ(item.text.find_first_of("\n\r\t"), std::string::npos);
    const bool inMessageBox = item.page == "message_page";
    EXPECT_EQ(measure
                  .measure(item.text, inMessageBox ? 0 : 1, -1,
                           inMessageBox ? TextMeasure::FontList::MessageBox : TextMeasure::FontList::MainWindow)
                  .unknownGlyphs,
              0);
  }
}

TEST_P(LanguageFileTest, KeepsTheMarkupAndConversionsOfEnglish) {
  for (size_t i = 0; i < kItemCount; ++i) {
    const std::string& text = designed()[i].text;
    const std::string english = kDesigned[i].english;
    SCOPED_TRACE(std::string(kDesigned[i].name) + ": " + text);
    EXPECT_EQ(text.empty(), english.empty());
    EXPECT_EQ(sorted(TextMarkup::tags(text)), sorted(TextMarkup::tags(english)));
    EXPECT_EQ(TextMarkup::balance(text), TextMarkup::balance(english));
    EXPECT_EQ(sorted(TextMarkup::printfConversions(text)), sorted(TextMarkup::printfConversions(english)));
    EXPECT_GE(countOf(text, "Brevio Video Editor"), countOf(english, "Brevio Video Editor"));
    EXPECT_GE(countOf(text, "Brevio"), countOf(english, "Brevio"));
    EXPECT_EQ(text.find_first_of("\n\r\t"), std::string::npos);
  }
}

TEST_P(LanguageFileTest, EveryTextRendersWithInstalledFonts) {
  TextMeasure measure(GetParam().pangoLanguage);
  for (size_t i = 0; i < kItemCount; ++i) {
    const bool inMessageBox = std::string(kDesigned[i].page) == "message_page";
    TextMetrics metrics =
        measure.measure(formatted(designed()[i].text), inMessageBox ? 0 : 1, -1,
                        inMessageBox ? TextMeasure::FontList::MessageBox : TextMeasure::FontList::MainWindow);
    EXPECT_EQ(metrics.unknownGlyphs, 0) << kDesigned[i].name << ": " << designed()[i].text;
  }
}

// The terminal's texts: the English items in every language, translated
// (only the key name "Enter" may stay as it is), plain text without markup,
// conversions or line breaks, and drawable with the installed fonts.
const DesignedItem kTerminal[] = {
    {"terminal_page", "terminal_downloading", "Downloading"},
    {"terminal_page", "terminal_press_enter", "Press Enter to continue."},
    {"terminal_page", "terminal_log_file", "Log file:"},
    {"terminal_page", "terminal_product_page", "Product page:"},
    {"terminal_page", "terminal_stopped",
     "Stopped. The next run reuses a completed, verified download; a partial one starts over."},
    {"terminal_page", "terminal_choosing", "Choosing the fastest download server"},
};

// Checks the terminal items apart from the others, because SetUp verifies the count of items()
// only. English must match the table exactly, and the other languages must differ from it.
TEST_P(LanguageFileTest, HasTheTerminalTextsTranslated) {
  const auto& items = file_->terminalItems();
  // Has to stop the test on a mismatch, since the loop reads kTerminal with the same index.
  ASSERT_EQ(items.size(), std::size(kTerminal));
  const bool english = GetParam().index == 0;
  TextMeasure measure(GetParam().pangoLanguage);
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i].name + ": " + items[i].text);
    EXPECT_EQ(items[i].name, kTerminal[i].name);
    if (english) {
      EXPECT_EQ(items[i].text, kTerminal[i].english);
    } else {
      // Catches an English text that was copied into another language's file and left
      // untranslated.
      EXPECT_NE(items[i].text, kTerminal[i].english);
    }
    // Needed beside the check above, which an empty text would pass.
    EXPECT_FALSE(items[i].text.empty());
    EXPECT_TRUE(TextMarkup::tags(items[i].text).empty());
    // A lone per cent sign fails too, because it is reported as "%?".
    EXPECT_TRUE(TextMarkup::printfConversions(items[i].text).empty());
    EXPECT_EQ(items[i].text.find_first_of("\n\r\t"), std::string::npos);
    EXPECT_EQ(measure.measure(items[i].text, 1, -1, TextMeasure::FontList::MainWindow).unknownGlyphs, 0);
  }
}

// The controls that show a language text, with the room they give it.
struct ControlRoom {
  // Key into the items by name; it must be the name of an item in the file, or the lookup in the
  // test throws.
  const char* item;
  TextMeasure::FontList fonts;
  // Font for the parts of the text outside any {f n}; both indices are read in the list named by
  // fonts.
  int baseFont;
  // Pixels, used as the wrap width. A text that is too long therefore shows up as an extra line,
  // not as a width that is too large.
  int width;
  int maxLines;
  int maxHeight;  // 0: one line, centred in its row, so only the line count matters
};

constexpr auto kMain = TextMeasure::FontList::MainWindow;
constexpr auto kBox = TextMeasure::FontList::MessageBox;

const ControlRoom kRooms[] = {
    {"select_language_text", kMain, 4, 370, 1, 0},
    {"install_btn", kMain, 0, 180, 1, 0},
    {"install_setting", kMain, 16, 134, 1, 0},
    {"license_link", kMain, 1, 420, 1, 0},
    {"browser_btn", kMain, 1, 100, 1, 0},
    {"space_need", kMain, 8, 150, 1, 0},
    {"space_free", kMain, 8, 150, 1, 0},
    {"install_label", kMain, 4, 380, 1, 0},
    {"install_path_text", kMain, 4, 370, 1, 0},
    {"install_minbtn", kMain, 1, 100, 1, 0},
    {"start_app", kMain, 0, 180, 1, 0},
    {"agree_improvement", kMain, 1, 564, 1, 0},
    {"text_fail_retry", kMain, 0, 640, 1, 0},
    {"retry_btn", kMain, 0, 180, 1, 0},
    {"text_fail_advice", kMain, 19, 560, 2, 46},
    // Captions are drawn bold at about 15 px into 590 x 100; font 2 (18 px bold) leaves room.
    {"anima_text_1", kMain, 2, 590, 3, 100},
    {"anima_text_2", kMain, 2, 590, 3, 100},
    {"anima_text_3", kMain, 2, 590, 3, 100},
    {"ReplaceDesText", kBox, 0, 360, 4, 90},
    {"CancelDesText", kBox, 0, 360, 4, 90},
    {"AppExistDesText", kBox, 0, 360, 4, 90},
    {"PathErrorDesText", kBox, 0, 360, 4, 90},
    {"InstallRunTimeOutDesText", kBox, 0, 360, 4, 90},
    {"MD5FailDesText", kBox, 0, 360, 4, 90},
    {"UrlFailDexText", kBox, 0, 360, 4, 90},
    {"InternetFailDesText", kBox, 0, 360, 4, 90},
    {"InternetTimeoutDesText", kBox, 0, 360, 4, 90},
    {"NoEnoughSpaceDesText", kBox, 0, 360, 4, 90},
    {"ProxyAuthDesText", kBox, 0, 360, 4, 90},
    {"DownloadBusyDesText", kBox, 0, 360, 4, 90},
    {"YesText", kBox, 0, 100, 1, 0},
    {"NoText", kBox, 0, 100, 1, 0},
    {"ReplaceText", kBox, 0, 100, 1, 0},
    {"CancelText", kBox, 0, 100, 1, 0},
    {"ConfirmText", kBox, 0, 100, 1, 0},
    {"OkButtonText", kBox, 0, 100, 1, 0},
    {"install_preparing", kMain, 0, 180, 1, 0},
    {"SetupStillRunningDesText", kBox, 0, 360, 4, 90},
};

// Measures every row of kRooms in the current language, with the widest values filled in: "%.1f"
// is measured as "999.9", so a caption that fits here also has room for smaller numbers.
TEST_P(LanguageFileTest, TextsFitTheControlsThatShowThem) {
  std::map<std::string, std::string> texts;
  // Keyed by name without the page, so names must be unique across both pages; a repeated name
  // would overwrite the earlier text.
  for (const LanguageItem& item : file_->items()) texts[item.name] = item.text;
  TextMeasure measure(GetParam().pangoLanguage);
  for (const ControlRoom& room : kRooms) {
    const std::string text = formatted(texts.at(room.item));
    TextMetrics metrics = measure.measure(text, room.baseFont, room.width, room.fonts);
    // Pango may break inside a word when it is wider than the line, so even a single long word
    // raises the line count.
    EXPECT_LE(metrics.lines, room.maxLines) << room.item << ": " << text;
    if (room.maxHeight > 0) {
      EXPECT_LE(metrics.height, room.maxHeight) << room.item << ": " << text;
    }
  }
}

std::string languageName(const ::testing::TestParamInfo<LanguageInfo>& info) {
  return info.param.eventName;
}

// Runs each LanguageFileTest once per row of the table, so a language added there is tested
// without a change here.
INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageFileTest, ::testing::ValuesIn(LanguageTable::all()), languageName);

// Runs the three scanners over the same short texts. In "{a}{u}x{/a}{/u}" the {/a} arrives while u
// is innermost, which gives "cross /a"; u is then the only one left open and its closer matches,
// so nothing else is reported.
TEST(TextMarkup, ReadsTagsBalanceAndConversions) {
  struct Case {
    const char* text;
    std::vector<std::string> tags;
    std::vector<std::string> balance;
    std::vector<std::string> conversions;
  };
  const Case cases[] = {
      {"{f 1}Sure?{/c}{/f}", {"{f 1}", "{/c}", "{/f}"}, {"stray /c"}, {}},
      {"{f 0}{c #8372FF}%0.f%%{/c}{/f}", {"{f 0}", "{c #8372FF}", "{/c}", "{/f}"}, {}, {"%0.f", "%%"}},
      {"{a}{u}x{/a}{/u}", {"{a}", "{u}", "{/a}", "{/u}"}, {"cross /a"}, {}},
      {"{u}open", {"{u}"}, {"open u"}, {}},
      {"%%%0.f done", {}, {}, {"%%", "%0.f"}},
      {"100%! {not a tag}", {}, {}, {"%?"}},
      {"50 % off", {}, {}, {"% o"}},  // a blank flag and octal: printf would eat an argument
      {"Free: %.1fGB{n}", {"{n}"}, {}, {"%.1f"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextMarkup::tags(c.text), c.tags) << c.text;
    EXPECT_EQ(TextMarkup::balance(c.text), c.balance) << c.text;
    EXPECT_EQ(TextMarkup::printfConversions(c.text), c.conversions) << c.text;
  }
}

// {n} ends the title line, so the {p} after it adds no second break; each {/p} then adds two, one
// to end the line and one for the blank line.
TEST(TextMarkup, LaysOutLineBreaksAndFontRuns) {
  MarkupLayout layout = TextMarkup::layout("{f 2}Title{/f}{n}{p}Body {u}link{/u}{/p}{p}Next{/p}");
  EXPECT_EQ(layout.text, "Title\nBody link\n\nNext\n\n");
  // Breaks belong to no span, which leaves the four pieces of text: "Title" at bytes 0 to 5, "Body
  // " at 6 to 11, "link" at 11 to 15 and "Next" at 17 to 21, each end exclusive.
  ASSERT_EQ(layout.spans.size(), 4u);
  EXPECT_EQ(layout.spans[0].font, 2);
  EXPECT_EQ(layout.spans[1].font, -1);
  EXPECT_TRUE(layout.spans[2].underline);
}

}  // namespace
}  // namespace qm::skintest
