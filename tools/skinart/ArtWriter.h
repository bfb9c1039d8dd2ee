// Writes finished canvases below the skin source folder, creating folders as
// needed, and refuses any canvas whose size differs from the designed one.
#pragma once

#include <cstdint>
#include <string>

#include "ArtCanvas.h"

namespace skinart {

class ArtWriter {
 public:
  explicit ArtWriter(std::string skinRoot);

  // relativePath uses "/" ("skin/logo.png"). Returns false (and says why on
  // stderr) when the size is wrong or the file cannot be written.
  bool savePng(const ArtCanvas& canvas, const std::string& relativePath, int designedWidth, int designedHeight);
  // Raw bytes of a non-PNG file (the scroll bar bitmap).
  bool saveBytes(const std::string& relativePath, const std::string& bytes);

  int filesWritten() const { return files_; }
  std::uintmax_t bytesWritten() const { return bytes_; }
  bool failed() const { return failed_; }

 private:
  bool prepareFolder(const std::string& fullPath);

  std::string root_;
  int files_ = 0;
  std::uintmax_t bytes_ = 0;
  bool failed_ = false;
};

}  // namespace skinart
