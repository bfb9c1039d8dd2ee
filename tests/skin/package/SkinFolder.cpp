/*
 * Resolves package paths against a real directory by splitting them at either slash and matching
 * one component per directory level without regard to case. A match must end at a regular file.
 */
#include "SkinFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace skintest {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      // Empty parts are dropped, so leading, trailing and doubled slashes make no difference.
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

}  // namespace

SkinFolder::SkinFolder(std::string root) : root_(std::move(root)) {}

std::optional<std::string> SkinFolder::find(const std::string& packagePath) const {
  fs::path at(root_);
  for (const std::string& part : components(packagePath)) {
    if (part == "." || part == "..") return std::nullopt;
    std::error_code ec;
    std::optional<fs::path> next;
    for (const auto& entry : fs::directory_iterator(at, ec)) {
      if (lower(entry.path().filename().string()) == lower(part)) {
        next = entry.path();
        break;
      }
    }
    // Listing a missing directory or a plain file sets ec instead of throwing, and ends the search
    // here.
    if (ec || !next) return std::nullopt;
    at = *next;
  }
  std::error_code ec;
  // Directories do not count, so an empty path, which leaves the root itself, finds nothing.
  if (!fs::is_regular_file(at, ec)) return std::nullopt;
  return at.string();
}

bool SkinFolder::existsExactly(const std::string& packagePath) const {
  std::error_code ec;
  // The spelling goes to the file system as given, without case folding or slash conversion.
  return fs::is_regular_file(fs::path(root_) / packagePath, ec);
}

SkinFolder SkinFolder::sources() {
  return SkinFolder(QM_SKIN_SOURCE_DIR);
}
SkinFolder SkinFolder::staged() {
  return SkinFolder(QM_SKIN_STAGED_DIR);
}

}  // namespace skintest
