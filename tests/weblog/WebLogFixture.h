// A fixture for the service client: private user folders and registry
// store, and one fake server playing every service, with the settings
// pointing at it (service list, fallback service "/svc", location "/csv",
// collector "/collect").
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeServices.h"
#include "TestSupport.h"

namespace qmtest {

class WebLogFixture : public ::testing::Test {
 protected:
  static constexpr const char* kListPath = "/downloads/service/softwarelog.txt";

  WebLogFixture()
      : listUrl_("service_list_url", fake_.base() + kListPath),
        fallbackUrl_("service_fallback_url", fake_.base() + "/svc"),
        locationUrl_("location_url", fake_.base() + "/csv"),
        collectUrl_("collect_url", fake_.base() + "/collect"),
        noTrack_("DO_NOT_TRACK", std::nullopt) {
    fake_.setBody("/collect", FakeServices::kGifBody);
  }

  // Every service address on a port where nothing listens.
  void makeEverythingUnreachable() {
    const std::string dead = "http://127.0.0.1:" + std::to_string(closedPort());
    unreachable_.push_back(std::make_unique<ScopedSetting>("service_list_url", dead + kListPath));
    unreachable_.push_back(std::make_unique<ScopedSetting>("service_fallback_url", dead + "/svc"));
    unreachable_.push_back(std::make_unique<ScopedSetting>("location_url", dead + "/csv"));
  }

  IsolatedUserFolders folders_;
  FakeServices fake_;
  ScopedSetting listUrl_;
  ScopedSetting fallbackUrl_;
  ScopedSetting locationUrl_;
  ScopedSetting collectUrl_;
  ScopedEnv noTrack_;
  std::vector<std::unique_ptr<ScopedSetting>> unreachable_;
};

}  // namespace qmtest
