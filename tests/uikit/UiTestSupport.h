// Shared pieces of the kit's tests: a headless application per test, a
// capture of the kit's log, and a window that records what reaches it.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "uikit/core/UiLog.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/frame/WindowFrame.h"
#include "uikit/host/HeadlessHost.h"

namespace uikittest {

// Collects the kit's log lines for the scope.
class KitLogCapture {
 public:
  // The sink captures `this`, so the destructor has to unregister it. It clears the sink instead
  // of putting an earlier one back, so captures should not be nested.
  KitLogCapture() {
    uikit::setLogSink([this](std::string_view line) {
      // The lock lets a line logged on a worker thread arrive while the test reads; the view's
      // text is copied because `line` owns nothing.
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~KitLogCapture() { uikit::setLogSink(nullptr); }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int count(const std::string& needle) const {
    int n = 0;
    // Counts matching lines, not occurrences: a line holding the needle twice adds 1. lines()
    // returns a copy, so the search runs without the lock.
    for (auto& l : lines()) n += l.find(needle) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Every test gets a fresh headless host whose loops give up after 5 s of
// nothing happening, so a broken test fails instead of hanging.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here makes GoogleTest skip the test body.
    ASSERT_TRUE(uikit::UiApplication::init(uikit::UiApplication::HostKind::Headless, error)) << error;
    host().setIdleLimit(std::chrono::milliseconds(5000));
  }
  void TearDown() override {
    // Runs work that is still queued, such as the removal of a closed window, while the
    // application still exists.
    host().pump();
    uikit::UiApplication::shutdown();
  }
  // The reference cast throws std::bad_cast if the running host is not the headless one.
  static uikit::HeadlessHost& host() { return dynamic_cast<uikit::HeadlessHost&>(uikit::UiApplication::host()); }
};

// The pixel at (x, y) of an ARGB32 image surface, as Cairo keeps it.
inline std::uint32_t argbAt(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const auto* row = reinterpret_cast<const std::uint32_t*>(
      cairo_image_surface_get_data(surface) + static_cast<std::ptrdiff_t>(cairo_image_surface_get_stride(surface)) * y);
  return row[x];
}

// Paints a window once and keeps the image for pixel checks.
class Frame {
 public:
  explicit Frame(uikit::WindowFrame& w, int scale = 1) : surface_(w.core().paintImage(scale)) {}
  ~Frame() { cairo_surface_destroy(surface_); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  std::uint32_t argb(int x, int y) const { return argbAt(surface_, x, y); }
  std::uint32_t rgb(int x, int y) const { return argb(x, y) & 0xFFFFFFu; }
  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }
  // Pixels of `rc` for which `match(rgb)` holds: count and horizontal extent.
  struct Ink {
    int count = 0;
    int left = 1 << 30;
    int right = -1;
    long sumX = 0;
    double meanX() const { return count ? static_cast<double>(sumX) / count : -1; }
  };
  Ink ink(const uikit::Rect& rc, const std::function<bool(std::uint32_t)>& match) const {
    Ink out;
    for (int y = std::max(0, rc.top); y < std::min(height(), rc.bottom); ++y) {
      for (int x = std::max(0, rc.left); x < std::min(width(), rc.right); ++x) {
        if (!match(rgb(x, y))) continue;
        ++out.count;
        out.sumX += x;
        out.left = std::min(out.left, x);
        out.right = std::max(out.right, x);
      }
    }
    return out;
  }

 private:
  cairo_surface_t* surface_;
};

// Colour tests for antialiased text: a channel clearly dominant.
inline bool reddish(std::uint32_t c) {
  return ((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) < 110 && (c & 0xFF) < 110;
}
inline bool bluish(std::uint32_t c) {
  return (c & 0xFF) > 150 && ((c >> 16) & 0xFF) < 110 && ((c >> 8) & 0xFF) < 110;
}
inline bool darkish(std::uint32_t c) {
  return ((c >> 16) & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && (c & 0xFF) < 128;
}

// A window that records notifications ("type:sender") and messages.
class RecordingWindow : public uikit::WindowFrame {
 public:
  explicit RecordingWindow(std::string file, std::string className = "TEST_UI_Frame")
      : file_(std::move(file)), className_(std::move(className)) {
    // Clicks are not bound here, since OnClick records them.
    BindNotify("selectchanged", [this](const uikit::Notification& n) { record(n); });
    BindNotify("itemselect", [this](const uikit::Notification& n) { record(n); });
    BindNotify("link", [this](const uikit::Notification& n) { record(n); });
    BindNotify("headerclick", [this](const uikit::Notification& n) { record(n); });
    BindNotify("textchanged", [this](const uikit::Notification& n) { record(n); });
  }
  ~RecordingWindow() override {
    // The flag lives outside the window so that it can be read after the deletion; it must outlive
    // the window.
    if (destroyed) *destroyed = true;
  }

  std::string GetWindowClassName() const override { return className_; }
  std::string GetSkinFile() override { return file_; }
  std::string GetSkinFolder() override { return "skin\\"; }
  void InitWindow() override { initCalls++; }
  void OnClick(const uikit::Notification& n) override {
    // Recorded before the callback runs, because the callback may close the window or add events
    // of its own.
    record(n);
    if (onClick) onClick(n);
  }
  uikit::LParam HandleMessage(unsigned msg, uikit::WParam w, uikit::LParam l) override {
    // Other messages go unrecorded, but every message still reaches the base class, after the hook
    // has run.
    if (msg >= uikit::WM_USER || msg == uikit::WM_TIMER) {
      messages.push_back({msg, w});
      if (onMessage) onMessage(msg, w);
    }
    return WindowFrame::HandleMessage(msg, w, l);
  }
  bool ResponseDefaultKeyEvent(uikit::Key key) override {
    // Returning true without calling the base keeps its default handling of Escape, which closes
    // the window, from running.
    if (swallowEscape && key == uikit::Key::Escape) return true;
    return WindowFrame::ResponseDefaultKeyEvent(key);
  }

  void record(const uikit::Notification& n) {
    // Gives entries such as "click:ok_btn", or "click:?" when there is no sender.
    events.push_back(n.type + ":" + (n.sender ? n.sender->name() : std::string("?")));
  }

  std::vector<std::string> events;
  std::vector<std::pair<unsigned, uikit::WParam>> messages;
  std::function<void(const uikit::Notification&)> onClick;
  std::function<void(unsigned, uikit::WParam)> onMessage;
  bool* destroyed = nullptr;
  bool swallowEscape = false;
  int initCalls = 0;

 private:
  std::string file_;
  std::string className_;
};

// A headless test with one window open on a layout of the test skin.
class LayoutWindowTest : public HeadlessTest {
 protected:
  explicit LayoutWindowTest(std::string layout) : layout_(std::move(layout)) {}
  void SetUp() override {
    HeadlessTest::SetUp();
    window_ = new RecordingWindow(layout_);
    ASSERT_TRUE(window_->Create(nullptr, layout_));
    // Controls get their rectangles now, so a test can aim at them without painting first.
    window_->core().layoutIfNeeded();
  }
  void TearDown() override {
    // Close() only starts the removal; the pump lets the window delete itself, which must happen
    // before the base class shuts the application down. Tests must therefore leave window_ open.
    window_->Close();
    host().pump();
    HeadlessTest::TearDown();
  }
  RecordingWindow* window_ = nullptr;

 private:
  std::string layout_;
};

}  // namespace uikittest
