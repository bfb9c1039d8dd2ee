// Where the installer's analytics events go. Every subsystem that reports an
// event takes an IEventSink& (or pointer); the analytics reporter is the real
// one, tests record what arrives.
//
// Thread-safe: any thread may send.
#pragma once

#include <string>
#include <string_view>

class IEventSink {
 public:
  virtual ~IEventSink() = default;

  // Queued events go to the background sender and return 0 at once;
  // immediate ones are sent on the caller's thread and return the hit's
  // result (0 success, negative failure).
  virtual int SendEvent(std::string_view category, std::string_view action, std::string_view label,
                        bool immediate = false) = 0;
};

// Drops every event (tools that report nothing).
class CNullEventSink final : public IEventSink {
 public:
  int SendEvent(std::string_view, std::string_view, std::string_view, bool) override { return 0; }
};
