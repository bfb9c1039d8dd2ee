// The install road's view on a terminal: a progress bar when standard output
// is a terminal (plain lines otherwise), message kinds printed with the texts
// of the skin's language file, questions answered by Enter or by --yes.
//
// Threads: the checks before the install and then the install road call
// every operation on one thread; the download engine calls
// UpdateDownloadProgress on that same thread. Output goes to standard output
// only from that thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/IProgressReceiver.h"
#include "install/IInstallView.h"

class CTerminalView final : public IInstallView, public IProgressReceiver {
 public:
  // The texts come from the language files of the skin package linked into
  // the program, so a moved or installed binary speaks the same language.
  CTerminalView(std::string installFolder, std::string softwareName, int languageIndex, bool answerYes);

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

  std::int64_t lastDownloaded() const { return downloaded_; }

 private:
  void drawBar(int percent, const std::string& tail);
  std::string text(const std::string& name) const;

  std::string chosen_;
  std::string softwareName_;
  bool answerYes_;
  bool terminal_;
  std::map<std::string, std::string> texts_;
  std::string advice_;
  int lastPrinted_ = -1;
  std::int64_t downloaded_ = 0;
};
