// The download worker pool: opens the setup file once and hands its
// descriptor to every worker, which writes with pwrite at its segment's
// position (no shared file offset, so no lock around the writes).
//
// Threads: as CThreadManager. The descriptor stays open until every worker
// has been joined.
#pragma once

#include <atomic>
#include <string>

#include "engine/CThreadManager.h"
#include "engine/DownloadShared.h"

class CDownloadThreadManager : public CThreadManager {
 public:
  explicit CDownloadThreadManager(std::string setupFilePath);
  ~CDownloadThreadManager() override;

  // Opens the setup file keeping its contents (creates it empty when it
  // cannot be read); 0 and no workers when it cannot be opened.
  int createThreads(int n) override;
  int setupFile() const { return fd_; }
  // Filled by the downloader before start; see DownloadShared.h.
  DownloadShared& shared() { return shared_; }
  // True once a worker's write failed for lack of space; any thread.
  bool diskFull() const { return shared_.diskFull.load(); }

 private:
  DownloadShared shared_;
  std::string setupFilePath_;
  int fd_ = -1;
};
