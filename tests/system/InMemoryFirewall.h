// A firewall held in memory for the authorisation's tests: a list of
// authorised programs (path -> enabled), a switch for a firewall whose
// service is stopped, and any one call made to fail with a given code. It
// records the calls in order and checks that what is taken is given back.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "system/IFirewallManager.h"

class InMemoryFirewall final : public IFirewallManager {
 public:
  struct Entry {
    bool enabled = true;
    std::string name;
    bool scopeAll = false;
    bool ipAny = false;
  };

  std::map<std::string, Entry> entries;     // the profile's list, by path
  std::map<std::string, FwResult> failing;  // call name -> its failure
  FwResult sessionResult = fw::kOk;         // what initializeSession answers
  std::vector<std::string> calls;
  int sessionsOpen = 0;
  int objectsHeld = 0;

  FwResult initializeSession() override {
    calls.push_back("initializeSession");
    if (fw::succeeded(sessionResult)) ++sessionsOpen;
    return sessionResult;
  }
  void uninitializeSession() override {
    calls.push_back("uninitializeSession");
    --sessionsOpen;
  }
  FwResult createManager() override { return take("createManager", manager_); }
  FwResult localPolicy() override { return take("localPolicy", policy_); }
  FwResult currentProfile() override { return take("currentProfile", profile_); }
  void releaseManager() override {
    drop(manager_);
    drop(policy_);
  }
  void releaseProfile() override { drop(profile_); }
  FwResult authorizedApplications() override {
    if (!profile_) return fw::kFail;
    return take("authorizedApplications", list_);
  }
  FwResult item(const std::string& path) override {
    if (FwResult r = fail("item"); r) return r;
    auto found = entries.find(path);
    if (!list_ || found == entries.end()) return static_cast<FwResult>(0x80070002u);  // not found
    lookedUp_ = path;
    return take("", item_);
  }
  FwResult itemEnabled(bool& enabled) override {
    if (FwResult r = fail("itemEnabled"); r) return r;
    enabled = item_ && entries.at(lookedUp_).enabled;
    return fw::kOk;
  }
  FwResult createApplication() override {
    fresh_ = Entry{};
    fresh_.enabled = false;
    freshPath_.clear();
    return take("createApplication", app_);
  }
  FwResult putProcessImageFileName(const std::string& path) override {
    return set("putProcessImageFileName", [&] { freshPath_ = path; });
  }
  FwResult putScopeAll() override {
    return set("putScopeAll", [&] { fresh_.scopeAll = true; });
  }
  FwResult putIpVersionAny() override {
    return set("putIpVersionAny", [&] { fresh_.ipAny = true; });
  }
  FwResult putEnabled(bool enabled) override {
    return set("putEnabled", [&] { fresh_.enabled = enabled; });
  }
  FwResult putName(const std::string& name) override {
    return set("putName", [&] { fresh_.name = name; });
  }
  FwResult add() override {
    if (FwResult r = fail("add"); r) return r;
    if (!list_ || !app_) return fw::kFail;
    entries[freshPath_] = fresh_;  // a new entry for the same path replaces the old one
    return fw::kOk;
  }
  void releaseApplications() override {
    drop(list_);
    drop(item_);
    drop(app_);
  }

 private:
  FwResult fail(const std::string& call) {
    if (!call.empty()) calls.push_back(call);
    auto f = failing.find(call);
    return f == failing.end() ? fw::kOk : f->second;
  }
  FwResult take(const std::string& call, bool& held) {
    if (FwResult r = fail(call); r) return r;
    if (!held) ++objectsHeld;
    held = true;
    return fw::kOk;
  }
  void drop(bool& held) {
    if (held) --objectsHeld;
    held = false;
  }
  template <class F>
  FwResult set(const std::string& call, F apply) {
    if (FwResult r = fail(call); r) return r;
    if (!app_) return fw::kFail;
    apply();
    return fw::kOk;
  }

  bool manager_ = false;
  bool policy_ = false;
  bool profile_ = false;
  bool list_ = false;
  bool item_ = false;
  bool app_ = false;
  std::string lookedUp_;
  Entry fresh_;
  std::string freshPath_;
};
