// Shared pieces of the kit's tests: a headless application per test, a
// capture of the kit's log, and a window that records what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "uikit/core/UiLog.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/frame/WindowFrame.h"
#include "uikit/host/HeadlessHost.h"

namespace uikittest {

// Collects the kit's log lines for the scope.
class KitLogCapture {
 public:
  KitLogCapture() {
    uikit::setLogSink([this](std::string_view line) {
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
    ASSERT_TRUE(uikit::UiApplication::init(uikit::UiApplication::HostKind::Headless, error)) << error;
    host().setIdleLimit(std::chrono::milliseconds(5000));
  }
  void TearDown() override {
    host().pump();
    uikit::UiApplication::shutdown();
  }
  static uikit::HeadlessHost& host() { return dynamic_cast<uikit::HeadlessHost&>(uikit::UiApplication::host()); }
};

// A window that records notifications ("type:sender") and messages.
class RecordingWindow : public uikit::WindowFrame {
 public:
  explicit RecordingWindow(std::string file, std::string className = "TEST_UI_Frame")
      : file_(std::move(file)), className_(std::move(className)) {
    BindNotify("selectchanged", [this](const uikit::Notification& n) { record(n); });
    BindNotify("itemselect", [this](const uikit::Notification& n) { record(n); });
    BindNotify("link", [this](const uikit::Notification& n) { record(n); });
    BindNotify("headerclick", [this](const uikit::Notification& n) { record(n); });
    BindNotify("textchanged", [this](const uikit::Notification& n) { record(n); });
  }
  ~RecordingWindow() override {
    if (destroyed) *destroyed = true;
  }

  std::string GetWindowClassName() const override { return className_; }
  std::string GetSkinFile() override { return file_; }
  std::string GetSkinFolder() override { return "skin\\"; }
  void InitWindow() override { initCalls++; }
  void OnClick(const uikit::Notification& n) override {
    record(n);
    if (onClick) onClick(n);
  }
  uikit::LParam HandleMessage(unsigned msg, uikit::WParam w, uikit::LParam l) override {
    if (msg >= uikit::WM_USER || msg == uikit::WM_TIMER) {
      messages.push_back({msg, w});
      if (onMessage) onMessage(msg, w);
    }
    return WindowFrame::HandleMessage(msg, w, l);
  }
  bool ResponseDefaultKeyEvent(uikit::Key key) override {
    if (swallowEscape && key == uikit::Key::Escape) return true;
    return WindowFrame::ResponseDefaultKeyEvent(key);
  }

  void record(const uikit::Notification& n) {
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

}  // namespace uikittest
