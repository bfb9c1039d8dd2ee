// Test helper: an event sink that records every event it is given.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "events/IEventSink.h"

namespace qmtest {

struct RecordedEvent {
  std::string category, action, label;
};

class RecordingSink : public IEventSink {
 public:
  int SendEvent(std::string_view category, std::string_view action, std::string_view label, bool) override {
    std::lock_guard lock(mutex_);
    // Copies the text, since the views need not outlive the call.
    events_.push_back({std::string(category), std::string(action), std::string(label)});
    return 0;
  }
  // Returns a copy made under the lock, so a test can walk it while other threads still send.
  std::vector<RecordedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  int count(const std::string& category, const std::string& action) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& e : events_) n += e.category == category && e.action == action;
    return n;
  }
  std::string label(const std::string& category, const std::string& action) const {
    std::lock_guard lock(mutex_);
    for (const auto& e : events_) {
      if (e.category == category && e.action == action) return e.label;
    }
    return "<none>";
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
};

}  // namespace qmtest
