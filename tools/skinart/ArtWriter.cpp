/*
 * Saves painted images and raw bytes below one root folder and keeps totals for the caller. Both
 * save methods build the full path, have prepareFolder create its parent, write, and count the
 * file only on success. An error sets a failure flag that is not cleared again, so a caller may
 * ignore single results and ask failed() at the end.
 */
#include "ArtWriter.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace skinart {

namespace fs = std::filesystem;

ArtWriter::ArtWriter(std::string skinRoot) : root_(std::move(skinRoot)) {
  // The slash lets paths be joined by plain concatenation. An empty root stays empty, or relative
  // paths would turn into absolute ones.
  if (!root_.empty() && root_.back() != '/') root_ += '/';
}

bool ArtWriter::prepareFolder(const std::string& fullPath) {
  std::error_code ec;
  // The error code is tested, not the return value, which is also false when the folder already
  // exists.
  fs::create_directories(fs::path(fullPath).parent_path(), ec);
  if (ec) {
    std::cerr << "skinart: cannot create folder for " << fullPath << ": " << ec.message() << '\n';
    failed_ = true;
    return false;
  }
  return true;
}

bool ArtWriter::savePng(const ArtCanvas& canvas, const std::string& relativePath, int designedWidth,
                        int designedHeight) {
  // Checked before the disk is touched, so a canvas of the wrong size leaves an existing file as
  // it was.
  if (canvas.width() != designedWidth || canvas.height() != designedHeight) {
    std::cerr << "skinart: " << relativePath << " is " << canvas.width() << "x" << canvas.height() << ", designed "
              << designedWidth << "x" << designedHeight << '\n';
    failed_ = true;
    return false;
  }
  const std::string full = root_ + relativePath;
  if (!prepareFolder(full)) return false;
  cairo_surface_flush(canvas.surface());
  const cairo_status_t status = cairo_surface_write_to_png(canvas.surface(), full.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    std::cerr << "skinart: writing " << full << " failed: " << cairo_status_to_string(status) << '\n';
    failed_ = true;
    return false;
  }
  ++files_;
  std::error_code ec;
  bytes_ += fs::file_size(full, ec);
  return true;
}

bool ArtWriter::saveBytes(const std::string& relativePath, const std::string& bytes) {
  const std::string full = root_ + relativePath;
  if (!prepareFolder(full)) return false;
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error shows up in the stream state tested next.
  out.close();
  if (!out) {
    std::cerr << "skinart: writing " << full << " failed\n";
    failed_ = true;
    return false;
  }
  ++files_;
  bytes_ += bytes.size();
  return true;
}

}  // namespace skinart
