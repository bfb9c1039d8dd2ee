// The install road's view on a terminal, quiet by default: a progress bar
// when standard output is a terminal, the messages that need the user, and
// one line at the end. Every text comes from the skin's language files.
// Failures and their messages go to standard error; the rest to standard
// output. Questions are answered by Enter or by --yes. The bar says what the
// road is doing: choosing a download server (the speed test), downloading
// (with the engine's speed and remaining time), installing. Its line is
// fitted to the terminal's width, read again after the terminal is resized.
//
// Threads: the checks before the install and then the install road call
// every operation on one thread; the download engine calls
// UpdateDownloadProgress on that same thread. Output is written only from
// that thread (and from the entry point once the road has ended). The
// width is read at every redraw, so a resize is followed at the next one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/IProgressReceiver.h"
#include "install/IInstallView.h"

class CTerminalView final : public IInstallView, public IProgressReceiver {
 public:
  struct Streams {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool barOnOut = false;    // out is a terminal: a bar redrawn in place
    bool askOnInput = false;  // standard input is a terminal and --yes was not given
  };

  // The texts come from the language files of the skin package linked into
  // the program, so a moved or installed binary speaks the same language.
  // verbose: the product page is shown as a line too.
  CTerminalView(std::string installFolder, std::string softwareName, int languageIndex, Streams streams, bool verbose);

  int ShowMessage(MessageKind kind) override;
  std::string GetInstallFolder() override;
  void SetInstallFolder(const std::string& folder) override { chosen_ = folder; }
  void ShowInstallPage() override {}
  void SetInstallProgress(int barValue, const std::string& labelText) override;
  IProgressReceiver* DownloadProgressReceiver() override { return this; }
  void ShowInstallFailure() override;
  void EnterFinishState(bool succeeded) override;
  void Restore() override {}
  void SetAdviceUrl(const std::string& url) override { advice_ = url; }
  void OpenUrl(const std::string& url) override;

  void UpdateDownloadProgress(std::int64_t downloaded, std::int64_t total, std::string_view speedText,
                              std::string_view remainingText) override;

  // Lines for the entry point, in the same language.
  void showLogFile(const std::string& path, bool asFailure);
  void showStopped();

  std::int64_t lastDownloaded() const { return downloaded_; }
  // The text of an item of the language file without its markup; the item's
  // name when no file has it.
  std::string text(const std::string& name) const;

 private:
  void drawBar(int percent, const std::string& label, const std::vector<std::string>& extras = {});
  void endBar();
  int width();
  void line(std::FILE* stream, const std::string& text);

  std::string chosen_;
  std::string softwareName_;
  Streams streams_;
  bool verbose_;
  std::map<std::string, std::string> texts_;
  std::string advice_;
  std::string shownBar_;  // the bar's line as last drawn; empty when none is on screen
  // The download has begun: a progress value before it belongs to the
  // speed test, one after it to the wait for the setup.
  bool downloadSeen_ = false;
  std::int64_t downloaded_ = 0;
};
