// An event sink that keeps what it is sent, for tests. Thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "events/IEventSink.h"

class RecordingEventSink final : public IEventSink {
 public:
  int SendEvent(std::string_view category, std::string_view action, std::string_view label, bool immediate) override {
    std::lock_guard lock(mutex_);
    // Joins the fields into one string that tests can compare, such as "Other|StartWindowError|2";
    // "|now" marks an immediate event.
    events_.push_back(std::string(category) + "|" + std::string(action) + "|" + std::string(label) +
                      (immediate ? "|now" : ""));
    return 0;
  }
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so a caller can go through it while other threads send.
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};
