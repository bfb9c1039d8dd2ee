/*
 * Opens the setup file on the first createThreads call and lets every worker share that descriptor
 * and shared_; later calls add workers to the same ones.
 */
#include "engine/CDownloadThreadManager.h"

#include <fcntl.h>
#include <unistd.h>

#include "engine/CDownloadThread.h"

CDownloadThreadManager::CDownloadThreadManager(std::string setupFilePath) : setupFilePath_(std::move(setupFilePath)) {}

CDownloadThreadManager::~CDownloadThreadManager() {
  // Workers go first: one still writing would hit a closed or reused descriptor.
  shutdownThreads();
  if (fd_ >= 0) ::close(fd_);
}

int CDownloadThreadManager::createThreads(int n) {
  if (fd_ < 0) {
    if (::access(setupFilePath_.c_str(), R_OK) == 0) {
      fd_ = ::open(setupFilePath_.c_str(), O_RDWR | O_CLOEXEC);
    } else {
      fd_ = ::open(setupFilePath_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
  }
  if (fd_ < 0) return 0;
  for (int i = 0; i < n; ++i) adopt(std::make_unique<CDownloadThread>(sharedWriteMutex(), &idleSignal_, fd_, shared_));
  return n;
}
