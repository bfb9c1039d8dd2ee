#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "InMemoryFirewall.h"
#include "system/CUnavailableFirewall.h"
#include "system/FirewallAuthorization.h"

namespace {

using namespace FuntionImpl;
using Lines = std::vector<std::string>;

const std::string kPath = "/opt/Brevio/qm-downloader";
// Compared letter for letter with the name stored in a new entry, so the spelling has to stay as
// it is.
const std::string kName = "Quillmarsh_steup1.0.0.1";

// The expected line ends with a newline, as the reported lines are compared whole.
std::string state(const char* s) {
  return "Authorized application " + kPath + " is " + s + " in the firewall.\n";
}
// Uses the program's own formatter, so the table checks which call and code are reported, not how
// a failure line is worded.
std::string failed(const char* what, unsigned code) {
  return FirewallFailureLine(what, static_cast<FwResult>(code));
}

struct Case {
  const char* title;
  // Set-up of the firewall.
  const char* failingCall;
  int rule;  // 0 absent, 1 present and enabled, 2 present but disabled
  unsigned failure;
  // What initializeSession answers. 0 and 1 both count as an opened session that must be ended; a
  // failure code opens none, even in the row where the work goes on regardless.
  unsigned session;
  // Expected.
  int result;
  Lines lines;
  // True means an entry for kPath exists and is enabled. An entry that was enabled beforehand
  // stays so even when its state cannot be read.
  bool enabledAfter;
  bool sessionEnded;
};

TEST(FirewallAuthorization, EveryStateAndFailureGivesItsLines) {
  const unsigned kStopped = 0x800706D9u;
  const unsigned kFail = 0x80004005u;
  const Case cases[] = {
      {"service stopped",
       "createManager",
       0,
       kStopped,
       0,
       -1,
       {failed("CoCreateInstance", kStopped), failed("WindowsFirewallInitialize", kStopped)},
       false,
       true},
      {"no local policy",
       "localPolicy",
       0,
       kFail,
       0,
       -1,
       {failed("get_LocalPolicy", kFail), failed("WindowsFirewallInitialize", kFail)},
       false,
       true},
      {"no current profile",
       "currentProfile",
       0,
       kFail,
       0,
       -1,
       {failed("get_CurrentProfile", kFail), failed("WindowsFirewallInitialize", kFail)},
       false,
       true},
      {"session refused", "", 0, 0, kFail, -1, {failed("CoInitializeEx", kFail)}, false, false},
      {"listed and enabled", "", 1, 0, 0, 0, {state("enabled")}, true, true},
      {"not listed", "", 0, 0, 0, 0, {state("disabled"), state("now enabled")}, true, true},
      {"listed but disabled", "", 2, 0, 0, 0, {state("disabled"), state("now enabled")}, true, true},
      {"session of another kind", "", 0, 0, 0x80010106u, 0, {state("disabled"), state("now enabled")}, true, false},
      {"session open already", "", 1, 0, 1, 0, {state("enabled")}, true, true},
      {"list unreadable",
       "authorizedApplications",
       0,
       kFail,
       0,
       0,
       {failed("get_AuthorizedApplications", kFail), failed("WindowsFirewallAppIsEnabled", kFail)},
       false,
       true},
      {"lookup fails", "item", 1, kFail, 0, 0, {state("disabled"), state("now enabled")}, true, true},
      {"state unreadable",
       "itemEnabled",
       1,
       kFail,
       0,
       0,
       {failed("get_Enabled", kFail), failed("WindowsFirewallAppIsEnabled", kFail)},
       true,
       true},
      {"no new entry",
       "createApplication",
       0,
       kFail,
       0,
       0,
       {state("disabled"), failed("CoCreateInstance", kFail)},
       false,
       true},
      {"path refused",
       "putProcessImageFileName",
       0,
       kFail,
       0,
       0,
       {state("disabled"), failed("put_ProcessImageFileName", kFail)},
       false,
       true},
      // Only the path's result is looked at among the entry's settings: an
      // entry that refused its scope, IP version or enabled flag is added
      // with what it took.
      {"scope refused", "putScopeAll", 0, kFail, 0, 0, {state("disabled"), state("now enabled")}, true, true},
      {"IP version refused", "putIpVersionAny", 0, kFail, 0, 0, {state("disabled"), state("now enabled")}, true, true},
      {"enabling refused", "putEnabled", 2, kFail, 0, 0, {state("disabled"), state("now enabled")}, false, true},
      {"name refused", "putName", 0, kFail, 0, 0, {state("disabled"), failed("put_Name", kFail)}, false, true},
      {"add refused", "add", 0, kFail, 0, 0, {state("disabled"), failed("Add", kFail)}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    InMemoryFirewall firewall;
    if (c.rule != 0) firewall.entries[kPath] = {c.rule == 1, "older entry", true, true};
    if (*c.failingCall) firewall.failing[c.failingCall] = static_cast<FwResult>(c.failure);
    firewall.sessionResult = static_cast<FwResult>(c.session);
    Lines lines;
    EXPECT_EQ(AuthorizeProgramInFirewall(firewall, kPath, [&](std::string_view l) { lines.emplace_back(l); }),
              c.result);
    EXPECT_EQ(lines, c.lines);
    const auto entry = firewall.entries.find(kPath);
    EXPECT_EQ(entry != firewall.entries.end() && entry->second.enabled, c.enabledAfter);
    if (c.lines.back() == state("now enabled")) {
      ASSERT_NE(entry, firewall.entries.end());
      EXPECT_EQ(entry->second.name, kName);
      EXPECT_EQ(entry->second.scopeAll, std::string(c.failingCall) != "putScopeAll");
      EXPECT_EQ(entry->second.ipAny, std::string(c.failingCall) != "putIpVersionAny");
    }
    if (c.rule == 1 && c.lines == Lines{state("enabled")}) {
      EXPECT_EQ(entry->second.name, "older entry");
    }
    EXPECT_EQ(firewall.objectsHeld, 0) << "every object given back";
    EXPECT_EQ(firewall.sessionsOpen, 0);
    const bool ended =
        std::find(firewall.calls.begin(), firewall.calls.end(), "uninitializeSession") != firewall.calls.end();
    EXPECT_EQ(ended, c.sessionEnded);
  }
}

TEST(FirewallAuthorization, APathThatCannotBeNamedIsRefused) {
  InMemoryFirewall firewall;
  Lines lines;
  // The result is 0 because initialisation succeeded; the empty path is refused afterwards, before
  // anything is added.
  EXPECT_EQ(AuthorizeProgramInFirewall(firewall, "", [&](std::string_view l) { lines.emplace_back(l); }), 0);
  EXPECT_EQ(lines, (Lines{failed("SysAllocString", 0x8007000Eu), failed("WindowsFirewallAppIsEnabled", 0x8007000Eu)}));
  EXPECT_TRUE(firewall.entries.empty());
}

TEST(FirewallAuthorization, AnEmptyEntryNameIsRefusedBeforeItIsSet) {
  InMemoryFirewall firewall;
  // AddAuthorizedApplication is called directly here, so the session and profile it works on have
  // to be set up by hand.
  ASSERT_EQ(firewall.initializeSession(), fw::kOk);
  ASSERT_EQ(WindowsFirewallInitialize(firewall, [](std::string_view) {}), fw::kOk);
  Lines lines;
  EXPECT_EQ(AddAuthorizedApplication(firewall, kPath, "", [&](std::string_view l) { lines.emplace_back(l); }),
            fw::kOutOfMemory);
  // The program is first found to be unlisted, which gives the "disabled" line, and then the empty
  // name stops the work before add().
  EXPECT_EQ(lines, (Lines{state("disabled"), failed("SysAllocString", 0x8007000Eu)}));
  EXPECT_TRUE(firewall.entries.empty());
  firewall.releaseProfile();
}

TEST(FirewallAuthorization, OwnProgramByItsFullPath) {
  InMemoryFirewall firewall;
  EXPECT_EQ(AuthorizeOwnProgramInFirewall(firewall, [](std::string_view) {}), 0);
  // On Linux this link names the running executable by its full path, the key the entry must have.
  const std::string own = std::filesystem::read_symlink("/proc/self/exe").string();
  ASSERT_EQ(firewall.entries.size(), 1u);
  EXPECT_EQ(firewall.entries.begin()->first, own);
}

TEST(FirewallAuthorization, WithoutAFirewallManagerNothingChanges) {
  CUnavailableFirewall none;
  Lines lines;
  EXPECT_EQ(AuthorizeOwnProgramInFirewall(none, [&](std::string_view l) { lines.emplace_back(l); }), -1);
  // The same two lines as for a stopped service, with another code: creating the manager already
  // fails.
  EXPECT_EQ(lines, (Lines{failed("CoCreateInstance", 0x80040154u), failed("WindowsFirewallInitialize", 0x80040154u)}));
}

}  // namespace
