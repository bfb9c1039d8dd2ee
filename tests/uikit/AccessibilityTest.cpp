// What the core tells screen readers (through a host) about Access.xml's
// controls, the changes it reports, and the actions it carries out.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "UiTestSupport.h"
#include "uikit/controls/Edit.h"
#include "uikit/core/Accessibility.h"
#include "uikit/core/Container.h"
#include "uikit/frame/TestDriver.h"

using uikit::AccessAction;
using uikit::AccessChange;
using uikit::Accessibility;
using uikit::AccessRole;
using uikit::TestDriver;

namespace {

// Records what the core reports while a test acts on the window built from Access.xml. SetUp hooks
// the core's onAccessChange, which appends a pair of control name and kind to `changes`; a test
// clears that list, performs one step and then asks heard() what arrived. GoogleTest builds a new
// fixture for each test, so nothing recorded carries over to the next.
class AccessibilityTest : public uikittest::LayoutWindowTest {
 protected:
  AccessibilityTest() : LayoutWindowTest("Access.xml") {}
  void SetUp() override {
    LayoutWindowTest::SetUp();
    window_->core().onAccessChange = [this](uikit::Control& c, AccessChange change) {
      // A removal is stored with an empty name, so heard() cannot find it by control; removals can
      // only be counted by kind.
      changes.emplace_back(change == AccessChange::Removed ? std::string() : c.name(), change);
    };
  }
  void TearDown() override {
    // The callback captures this fixture, so it is unhooked before the base class tears down and
    // reports made from then on no longer reach `changes`.
    window_->core().onAccessChange = nullptr;
    LayoutWindowTest::TearDown();
  }
  // The name must belong to an existing control, because the result is dereferenced without a
  // check.
  uikit::Control& control(const char* name) { return *window_->core().findByName(name); }
  // One matching entry is enough: neither the order of the reports nor repeated ones matter here.
  bool heard(const std::string& name, AccessChange change) const {
    for (const auto& c : changes) {
      if (c.first == name && c.second == change) return true;
    }
    return false;
  }
  std::vector<std::pair<std::string, AccessChange>> changes;
};

TEST_F(AccessibilityTest, EveryControlHasItsRoleNameStateAndActions) {
  using A = AccessAction;
  struct Case {
    const char* control;
    const char* name;
    AccessRole role;
    bool enabled;
    bool checked;  // or selected, for list items
    std::vector<AccessAction> actions;
  } cases[] = {
      {"title", "Setup", AccessRole::Label, true, false, {}},                           // markup read as words
      {"close_btn", "Close", AccessRole::PushButton, true, false, {A::Press}},          // no text: its tooltip
      {"install_btn", "Install now", AccessRole::PushButton, true, false, {A::Press}},  // text before tooltip
      {"later_btn", "Later", AccessRole::PushButton, false, false, {A::Press}},
      {"agree_check", "I agree", AccessRole::CheckBox, true, true, {A::Toggle}},
      {"shortcut_check", "Desktop shortcut", AccessRole::CheckBox, true, false, {A::Toggle}},
      {"opt_full", "Full", AccessRole::RadioButton, true, true, {A::Toggle}},
      {"opt_small", "Small", AccessRole::RadioButton, true, false, {A::Toggle}},
      {"lang_combo", "English", AccessRole::ComboBox, true, false, {}},  // the item it shows, trimmed
      {"path_edit", "Install folder", AccessRole::Entry, true, false, {}},
      {"key_edit", "Licence key", AccessRole::PasswordEntry, true, false, {}},
      {"progress", "Progress", AccessRole::ProgressBar, true, false, {}},
      {"body", "", AccessRole::Panel, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const auto d = Accessibility::describe(control(c.control));
    EXPECT_EQ(d.role, c.role);
    EXPECT_EQ(d.name, c.name);
    EXPECT_EQ(d.state.enabled, c.enabled);
    EXPECT_TRUE(d.state.visible);
    EXPECT_EQ(d.state.checked || d.state.selected, c.checked);
    EXPECT_EQ(d.actions, c.actions);
  }
  // The list's items: its children, the shown one selected, named by text or tooltip.
  const auto items = Accessibility::children(control("lang_combo"));
  ASSERT_EQ(items.size(), 3u);
  const char* names[] = {"English", "Deutsch", "Japanese"};
  for (int i = 0; i < 3; ++i) {
    const auto d = Accessibility::describe(*items[static_cast<std::size_t>(i)]);
    EXPECT_EQ(d.role, AccessRole::ListItem);
    EXPECT_EQ(d.name, names[i]);
    EXPECT_TRUE(d.state.selectable);
    EXPECT_EQ(d.state.selected, i == 0);
    EXPECT_EQ(d.actions, std::vector<AccessAction>{AccessAction::Select});
    EXPECT_EQ(Accessibility::indexInParent(*items[static_cast<std::size_t>(i)]), i);
  }
  // A password is never read out.
  EXPECT_EQ(Accessibility::textContent(control("path_edit")), "/opt/Brevio");
  EXPECT_EQ(Accessibility::textContent(control("key_edit")), "\u25CF\u25CF\u25CF");
}

TEST_F(AccessibilityTest, ActionsDoWhatAClickDoesAndDisabledControlsRefuse) {
  EXPECT_TRUE(Accessibility::perform(control("install_btn"), AccessAction::Press));
  ASSERT_EQ(window_->events, std::vector<std::string>{"click:install_btn"});
  EXPECT_TRUE(window_->core().focus() == &control("install_btn"));
  EXPECT_FALSE(Accessibility::perform(control("later_btn"), AccessAction::Press));
  EXPECT_FALSE(Accessibility::perform(control("install_btn"), AccessAction::Toggle));  // not its action
  // Still only the first click: neither refused action raised an event. The count is checked
  // before the radio button is used, which may add events of its own.
  EXPECT_EQ(window_->events.size(), 1u);

  EXPECT_TRUE(Accessibility::perform(control("opt_small"), AccessAction::Toggle));
  TestDriver d(*window_);
  EXPECT_TRUE(d.selected("opt_small"));
  // opt_full starts out chosen, so this shows that toggling one option clears the other.
  EXPECT_FALSE(d.selected("opt_full"));

  auto& item = *Accessibility::children(control("lang_combo"))[1];
  EXPECT_TRUE(Accessibility::perform(item, AccessAction::Select));
  EXPECT_EQ(Accessibility::describe(control("lang_combo")).name, "Deutsch");
  control("lang_combo").setEnabled(false);
  // Only the combo was disabled, not the item, yet the item must refuse too and the combo keeps
  // showing "Deutsch".
  EXPECT_FALSE(Accessibility::perform(*Accessibility::children(control("lang_combo"))[2], AccessAction::Select));
  EXPECT_EQ(Accessibility::describe(control("lang_combo")).name, "Deutsch");
}

TEST_F(AccessibilityTest, FocusTextStateAndRemovalAreReported) {
  TestDriver d(*window_);
  ASSERT_TRUE(d.click("opt_small"));
  // The option chosen and the one it replaced both change state.
  EXPECT_TRUE(heard("opt_small", AccessChange::State));
  EXPECT_TRUE(heard("opt_full", AccessChange::State));
  EXPECT_TRUE(heard("opt_small", AccessChange::Focus));

  // Without this, the Focus report opt_small made when clicked above would satisfy the check for
  // its losing the focus.
  changes.clear();
  ASSERT_TRUE(d.typeText("path_edit", "x"));
  EXPECT_TRUE(heard("path_edit", AccessChange::Focus));
  EXPECT_TRUE(heard("opt_small", AccessChange::Focus));  // it lost the focus
  EXPECT_TRUE(heard("path_edit", AccessChange::Text));

  changes.clear();
  ASSERT_TRUE(d.chooseItem("lang_combo", 2));
  EXPECT_TRUE(heard("lang_combo", AccessChange::Text));  // it now shows another item

  changes.clear();
  control("install_btn").setEnabled(false);
  EXPECT_TRUE(heard("install_btn", AccessChange::State));

  changes.clear();
  auto& body = static_cast<uikit::Container&>(control("body"));
  // Taken before removeAll() and counts direct children only.
  const std::size_t before = body.count();
  body.removeAll();
  std::size_t removed = 0;
  for (const auto& c : changes) removed += c.second == AccessChange::Removed;
  // Strictly greater: with 4 rows, 4 reports would mean that only the rows were announced, and the
  // test would fail.
  EXPECT_GT(removed, before);  // every control of the subtree, not only the rows
}

}  // namespace
