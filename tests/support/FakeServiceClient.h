// Test helper: the one stand-in for the maker's web service client, for
// tests that need a service without a server: configuration answers from a
// script (one entry per query; zero identifiers are refused as the real
// service refuses them), an optional gate that holds the query until the test
// opens it, and every analytics hit recorded as "category / action / label".
// Thread-safe: queries and hits may come from the session's and the
// reporter's threads while the test reads.
#pragma once

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "weblog/IWebLog.h"

namespace qmtest {

class FakeServiceClient final : public IWebLog {
 public:
  struct Query {
    int softwareId, languageId, siteId;
  };

  FakeServiceClient() = default;
  explicit FakeServiceClient(std::vector<std::optional<std::string>> answers) : answers_(std::move(answers)) {}
  // Queries wait until the gate is opened (at most 20 s) and are then refused.
  explicit FakeServiceClient(std::shared_future<void> gate) : gate_(std::move(gate)) {}
  ~FakeServiceClient() = default;

  int QueryDownloader(const char** answer, int softwareId, int languageId, int siteId) override {
    if (gate_.valid()) gate_.wait_for(std::chrono::seconds(20));
    std::lock_guard lock(mutex_);
    queries_.push_back({softwareId, languageId, siteId});
    if (softwareId == 0 || languageId == 0 || siteId == 0) return -1;
    const std::size_t i = queries_.size() - 1;
    if (i >= answers_.size() || !answers_[i]) return -1;
    current_ = *answers_[i];
    *answer = current_.c_str();
    return 0;
  }
  int AddUserLog(int, int, const char*, int, int, int, const char*, const char*, int, int) override { return -1; }
  int EnsureUser(const char**, const char**) override { return 0; }
  int QueryTools(const char**, int, int) override { return -1; }
  int ReportLog(int, const char*, const char*, const char*) override { return -1; }
  int SendEventHit(const char*, const char*, const char*, const char* category, const char* action, const char* label,
                   const char*) override {
    std::lock_guard lock(mutex_);
    hits_.push_back(std::string(category) + " / " + action + " / " + label);
    return 0;
  }

  std::vector<Query> queries() const {
    std::lock_guard lock(mutex_);
    return queries_;
  }
  std::vector<std::string> hits() const {
    std::lock_guard lock(mutex_);
    return hits_;
  }
  int count(const std::string& hit) const {
    const std::vector<std::string> all = hits();
    return static_cast<int>(std::count(all.begin(), all.end(), hit));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::optional<std::string>> answers_;
  std::shared_future<void> gate_;
  std::string current_;
  std::vector<Query> queries_;
  std::vector<std::string> hits_;
};

}  // namespace qmtest
