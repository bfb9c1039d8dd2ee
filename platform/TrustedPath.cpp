#include "platform/TrustedPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace platform {
namespace {

bool ownedByUsOrRoot(const struct stat& st) {
  return st.st_uid == ::geteuid() || st.st_uid == 0;
}

bool failWith(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return false;
}

}  // namespace

bool isTrustedPath(std::string_view path, std::string* reason) {
  const std::string given(path);
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(given.c_str(), nullptr), &std::free);
  if (!resolved) return failWith(reason, given + " cannot be found");
  std::string place = resolved.get();
  struct stat st {};
  if (::stat(place.c_str(), &st) != 0) return failWith(reason, place + " cannot be found");
  if (!ownedByUsOrRoot(st)) return failWith(reason, place + " belongs to another user");
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return failWith(reason, place + " may be changed by other users");
  // The folders above: none may let another user swap what lies below.
  while (place.size() > 1) {
    place.erase(place.find_last_of('/') == 0 ? 1 : place.find_last_of('/'));
    if (::stat(place.c_str(), &st) != 0) return failWith(reason, place + " cannot be read");
    if (!ownedByUsOrRoot(st)) return failWith(reason, place + " belongs to another user");
    const bool othersMayWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (othersMayWrite && (st.st_mode & S_ISVTX) == 0) {
      return failWith(reason, place + " may be changed by other users");
    }
  }
  return true;
}

}  // namespace platform
