// What a screen reader and the keyboard find in a window laid out like the
// installer's (Reader.xml): names that come from labels and from the code,
// links as focus stops of their own, controls the window has folded away,
// a list that opens over the caption, a licence the keys scroll, the focus
// mark, a progress bar's value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "uikit/controls/Combo.h"
#include "uikit/controls/Label.h"
#include "uikit/controls/Progress.h"
#include "uikit/core/Accessibility.h"
#include "uikit/core/Container.h"
#include "uikit/frame/TestDriver.h"

using uikit::AccessAction;
using uikit::AccessChange;
using uikit::Accessibility;
using uikit::AccessRole;
using uikit::Key;
using uikit::Rect;
using uikit::TestDriver;

namespace {

class ReaderTest : public uikittest::LayoutWindowTest {
 protected:
  ReaderTest() : LayoutWindowTest("Reader.xml") {}
  void SetUp() override {
    LayoutWindowTest::SetUp();
    // Folded, as the installer's window is until its panel opens.
    window_->ResizeClient(400, 300);
    window_->core().layoutIfNeeded();
    window_->core().onAccessChange = [this](uikit::Control& c, AccessChange change) {
      if (change != AccessChange::Removed) changes.emplace_back(&c, change);
    };
  }
  void TearDown() override {
    window_->core().onAccessChange = nullptr;
    LayoutWindowTest::TearDown();
  }
  uikit::Control& control(const char* name) { return *window_->core().findByName(name); }
  uikit::Control& link(int i) { return *window_->Find<uikit::Label>("agree_text")->links().at(i); }
  std::string focusName() {
    uikit::Control* f = window_->core().focus();
    if (!f) return "(none)";
    return f->name().empty() ? "link " + Accessibility::describe(*f).name : f->name();
  }
  bool heard(const uikit::Control& c, AccessChange change) const {
    return std::find(changes.begin(), changes.end(), std::make_pair(const_cast<uikit::Control*>(&c), change)) !=
           changes.end();
  }
  std::vector<std::pair<uikit::Control*, AccessChange>> changes;
};

TEST_F(ReaderTest, NamesComeFromLabelsTheCodeAndTheLinksWords) {
  control("min_btn").setAccessibleName("Minimise");
  struct Case {
    const char* control;
    AccessRole role;
    const char* name;
    const char* labelledBy;  // null: none
  } cases[] = {
      {"min_btn", AccessRole::PushButton, "Minimise", nullptr},  // the code's
      {"close_btn", AccessRole::PushButton, "Close", nullptr},   // the layout's accessname
      {"agree_check", AccessRole::CheckBox, "I accept the licence and the privacy note", "agree_text"},
      {"setting_btn", AccessRole::Link, "Settings", nullptr},          // a text button the layout calls a link
      {"lang_combo", AccessRole::ComboBox, "Language", "lang_label"},  // the label, without its colon
      {"path_edit", AccessRole::Entry, "Folder", "path_label"},
      {"progress", AccessRole::ProgressBar, "Folder", "path_label"},
      {"licence", AccessRole::Document, "", nullptr},  // its words are its text, not its name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const auto d = Accessibility::describe(control(c.control));
    EXPECT_EQ(d.role, c.role);
    EXPECT_EQ(d.name, c.name);
    EXPECT_EQ(d.labelledBy, c.labelledBy ? &control(c.labelledBy) : nullptr);
  }
  // Each {a} run is a link of its own, named by its words, a child of its text.
  const auto parts = Accessibility::children(control("agree_text"));
  ASSERT_EQ(parts.size(), 2u);
  const char* words[] = {"licence", "privacy note"};
  for (int i = 0; i < 2; ++i) {
    const auto d = Accessibility::describe(*parts[static_cast<std::size_t>(i)]);
    EXPECT_EQ(d.role, AccessRole::Link);
    EXPECT_EQ(d.name, words[i]);
    EXPECT_TRUE(d.state.focusable && d.state.showing);
    EXPECT_EQ(d.actions, std::vector<AccessAction>{AccessAction::Jump});
    EXPECT_EQ(Accessibility::indexInParent(*parts[static_cast<std::size_t>(i)]), i);
    // Where the words are, inside the text.
    const Rect box = Accessibility::extents(*parts[static_cast<std::size_t>(i)]);
    EXPECT_FALSE(box.empty());
    EXPECT_EQ(box.intersected(control("agree_text").rect()), box);
  }
  EXPECT_LT(Accessibility::extents(*parts[0]).right, Accessibility::extents(*parts[1]).left);
  // A description and a busy state are what the code sets.
  control("go_btn").setAccessibleDescription("Installed.");
  control("go_btn").setBusy(true);
  EXPECT_EQ(Accessibility::describe(control("go_btn")).description, "Installed.");
  EXPECT_TRUE(Accessibility::describe(control("go_btn")).state.busy);
  EXPECT_TRUE(heard(control("go_btn"), AccessChange::Description));
}

// Tab goes through what shows, in reading order, links included; what the
// window has folded away is neither showing nor a stop until it shows.
TEST_F(ReaderTest, TabReachesWhatShowsInReadingOrderAndNothingFoldedAway) {
  auto tabOrder = [&] {
    std::vector<std::string> order;
    window_->core().setFocus(nullptr);
    for (int i = 0; i < 20; ++i) {
      window_->hostKey(uikit::KeyEvent{Key::Tab});
      const std::string now = focusName();
      if (!order.empty() && now == order.front()) break;
      order.push_back(now);
    }
    return order;
  };
  const std::vector<std::string> folded = {"min_btn",      "close_btn",         "agree_check",
                                           "link licence", "link privacy note", "setting_btn",
                                           "go_btn",       "licence",           "lang_combo"};
  EXPECT_EQ(tabOrder(), folded);
  for (const char* name : {"path_edit", "progress", "path_label"}) {
    const auto d = Accessibility::describe(control(name));
    EXPECT_TRUE(d.state.visible) << name;
    EXPECT_FALSE(d.state.showing) << name;
    EXPECT_FALSE(d.state.focusable) << name;
  }
  window_->ResizeClient(400, 400);
  std::vector<std::string> open = folded;
  open.push_back("path_edit");
  EXPECT_EQ(tabOrder(), open);
  EXPECT_TRUE(Accessibility::describe(control("path_edit")).state.showing);
}

// The list low in the window opens upwards, over the caption: a press on any
// item chooses it, and no press inside it starts a window move.
TEST_F(ReaderTest, AnOpenListIsNeverCaptionAndItsItemsSayWhereTheyAre) {
  auto& combo = static_cast<uikit::Combo&>(control("lang_combo"));
  const auto items = Accessibility::children(combo);
  ASSERT_EQ(items.size(), 6u);
  for (auto* item : items) EXPECT_FALSE(Accessibility::describe(*item).state.showing);
  EXPECT_FALSE(Accessibility::describe(combo).state.expanded);
  EXPECT_TRUE(Accessibility::describe(combo).state.expandable);

  TestDriver d(*window_);
  ASSERT_TRUE(d.click("lang_combo"));
  ASSERT_TRUE(combo.isOpen());
  const Rect list = combo.overlayRect();
  ASSERT_LT(list.top, window_->core().attributes().caption.bottom) << "the list must reach into the caption";
  EXPECT_TRUE(Accessibility::describe(combo).state.expanded);
  EXPECT_TRUE(heard(combo, AccessChange::State));
  const Rect window{0, 0, 400, 300};
  int shown = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    const auto desc = Accessibility::describe(*items[i]);
    const Rect box = Accessibility::extents(*items[i]);
    if (!desc.state.showing) {
      EXPECT_TRUE(box.empty());
      continue;
    }
    ++shown;
    EXPECT_EQ(box.intersected(list), box);
    EXPECT_EQ(box.intersected(window), box);
    EXPECT_GT(box.height(), 0);
    // Where a reader says the item is, a press chooses it.
    const int x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
    EXPECT_FALSE(window_->core().isCaption(x, y));
  }
  EXPECT_GE(shown, 5);
  // The highlight is where the keyboard is in the open list.
  window_->hostKey(uikit::KeyEvent{Key::Down});
  EXPECT_TRUE(Accessibility::describe(*items[1]).state.focused);
  EXPECT_FALSE(Accessibility::describe(*items[0]).state.focused);
  // A press on an item over the caption chooses it.
  const Rect third = Accessibility::extents(*items[2]);
  ASSERT_LT(third.top, window_->core().attributes().caption.bottom);
  ASSERT_TRUE(d.clickAt((third.left + third.right) / 2, (third.top + third.bottom) / 2));
  EXPECT_EQ(combo.selectedIndex(), 2);
  EXPECT_FALSE(combo.isOpen());
  EXPECT_FALSE(Accessibility::describe(combo).state.expanded);
  // Closed, the caption is the caption again.
  EXPECT_TRUE(window_->core().isCaption((third.left + third.right) / 2, (third.top + third.bottom) / 2));
  // Escape closes an open list and chooses nothing.
  ASSERT_TRUE(d.click("lang_combo"));
  window_->hostKey(uikit::KeyEvent{Key::Down});
  window_->hostKey(uikit::KeyEvent{Key::Escape});
  EXPECT_FALSE(combo.isOpen());
  EXPECT_EQ(combo.selectedIndex(), 2);
}

TEST_F(ReaderTest, LinksFollowSpaceAndEnterAndTheirAction) {
  window_->core().setFocus(&link(0));
  window_->hostKey(uikit::KeyEvent{Key::Space});
  window_->core().setFocus(&link(1));
  window_->hostKey(uikit::KeyEvent{Key::Enter});
  EXPECT_TRUE(Accessibility::perform(link(0), AccessAction::Jump));
  EXPECT_EQ(window_->events, (std::vector<std::string>{"link:agree_text", "link:agree_text", "link:agree_text"}));
  // The words' new text keeps the links (and the focus on them).
  control("agree_text").setText("{a}Lizenz{/a} und {a}Datenschutz{/a}");
  EXPECT_EQ(window_->core().focus(), &link(0));
  EXPECT_EQ(Accessibility::describe(link(1)).name, "Datenschutz");
  control("agree_text").setEnabled(false);
  EXPECT_FALSE(link(0).focusable());
  EXPECT_FALSE(Accessibility::perform(link(0), AccessAction::Jump));
}

TEST_F(ReaderTest, TheKeysScrollTheLicence) {
  auto& view = static_cast<uikit::Container&>(control("licence_view"));
  ASSERT_GT(view.scrollRange(), 0);
  window_->core().setFocus(&control("licence"));
  struct Case {
    Key key;
    bool forward;  // the position grows
  } cases[] = {{Key::Down, true}, {Key::PageDown, true}, {Key::Up, false},
               {Key::End, true},  {Key::PageUp, false},  {Key::Home, false}};
  for (const Case& c : cases) {
    const int before = view.scrollPos();
    EXPECT_TRUE(window_->hostKey(uikit::KeyEvent{c.key}));
    EXPECT_EQ(view.scrollPos() > before, c.forward) << static_cast<int>(c.key);
    EXPECT_NE(view.scrollPos(), before) << static_cast<int>(c.key);
  }
  window_->hostKey(uikit::KeyEvent{Key::End});
  EXPECT_EQ(view.scrollPos(), view.scrollRange());
  window_->hostKey(uikit::KeyEvent{Key::Home});
  EXPECT_EQ(view.scrollPos(), 0);
  // A page is most of the view, an arrow a few lines.
  window_->hostKey(uikit::KeyEvent{Key::PageDown});
  EXPECT_GE(view.scrollPos(), view.viewRect().height() / 2);
  // Still the licence that shows, however far it scrolled.
  EXPECT_TRUE(Accessibility::describe(control("licence")).state.showing);
}

// Relative luminance and contrast as accessibility guidelines define them.
double luminance(std::uint32_t rgb) {
  auto channel = [](int v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}
double contrast(std::uint32_t a, std::uint32_t b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The focus mark: at least two pixels wide, outside the control (so it never
// crosses its text), round for a pill, and 3:1 against the page and the
// control.
TEST_F(ReaderTest, TheFocusMarkSurroundsTheControlAndStandsOut) {
  struct Case {
    const char* control;
    bool round;
  } cases[] = {{"go_btn", true}, {"agree_check", false}, {"close_btn", false}, {"setting_btn", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    uikit::Control& target = control(c.control);
    window_->core().setFocus(nullptr);
    uikittest::Frame before(*window_);
    window_->core().setFocus(&target);
    EXPECT_FALSE(window_->core().focusMarkBounds().empty());
    uikittest::Frame after(*window_);
    const Rect around = target.focusRect();
    // Inside what the mark goes around (its rounded shape) nothing changes.
    const int r = static_cast<int>(std::ceil(target.focusRadius()));
    auto inside = [&](int x, int y) {
      return (x >= around.left + r && x < around.right - r) || (y >= around.top + r && y < around.bottom - r);
    };
    int changedInside = 0;
    for (int y = around.top; y < around.bottom; ++y)
      for (int x = around.left; x < around.right; ++x)
        changedInside += inside(x, y) && before.rgb(x, y) != after.rgb(x, y);
    EXPECT_EQ(changedInside, 0);
    // Across the left edge's middle, beyond the gap: a dark run of two or more.
    const int y = (around.top + around.bottom) / 2;
    int dark = 0;
    for (int x = around.left - uikit::WindowCore::kFocusGap - 1; x >= around.left - 8; --x)
      dark += contrast(after.rgb(x, y), 0xFFFFFF) >= 3.0 && contrast(after.rgb(x, y), before.rgb(x, y)) >= 3.0;
    EXPECT_GE(dark, 2);
    // The mark's colour against the control's own edge pixel.
    EXPECT_GE(contrast(0x202020, after.rgb(around.left, y)), 3.0);
    // A pill's mark is round: its corner stays clear.
    if (c.round) {
      EXPECT_EQ(before.rgb(around.left - 4, around.top - 4), after.rgb(around.left - 4, around.top - 4));
    }
  }
  // A text-only button is marked around its words, not its whole width.
  EXPECT_LT(control("setting_btn").focusRect().width(), control("setting_btn").rect().width());
}

TEST_F(ReaderTest, AProgressBarsValueFollowsIt) {
  window_->ResizeClient(400, 400);
  auto& bar = static_cast<uikit::Progress&>(control("progress"));
  uikit::AccessValue v;
  ASSERT_TRUE(Accessibility::value(bar, v));
  EXPECT_EQ(v.minimum, 0);
  EXPECT_EQ(v.maximum, 100);
  EXPECT_EQ(v.current, 0);
  bar.setValue(37);
  ASSERT_TRUE(Accessibility::value(bar, v));
  EXPECT_EQ(v.current, 37);
  EXPECT_TRUE(heard(bar, AccessChange::Value));
  EXPECT_FALSE(Accessibility::value(control("go_btn"), v));
}

}  // namespace
