// The skin package: a zip archive held in memory (normally the "ZIPRES" 138
// resource linked into the program). Entries are looked up without regard to
// case and with either slash. An entry that would unpack to more than the
// entry limit (64 MiB) is refused, so a hostile package cannot exhaust memory.
//
// Threads: open on any thread; read() is safe from any thread (one internal
// lock serialises libzip, which is not thread-safe per archive).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;
struct zip_source;

namespace uikit {

class SkinPackage {
 public:
  static constexpr std::uint64_t kMaxEntryBytes = 64ull * 1024 * 1024;

  ~SkinPackage();
  SkinPackage(const SkinPackage&) = delete;
  SkinPackage& operator=(const SkinPackage&) = delete;

  // The bytes must outlive the package unless `copy` is true. Returns null
  // and fills `error` for a corrupt or truncated archive.
  static std::unique_ptr<SkinPackage> openMemory(const void* data, std::size_t size, std::string& error,
                                                 bool copy = false);
  // The linked resource of that type and id.
  static std::unique_ptr<SkinPackage> openResource(std::string_view type, int id, std::string& error);

  bool contains(std::string_view path) const;
  // Reads a whole entry. False (with `error`) when missing, too large,
  // or when the data are damaged.
  bool read(std::string_view path, std::string& out, std::string* error = nullptr) const;
  // Archive names as stored (for diagnostics and tests).
  std::vector<std::string> entryNames() const;

 private:
  SkinPackage() = default;

  std::vector<unsigned char> owned_;
  zip* archive_ = nullptr;
  std::unordered_map<std::string, std::int64_t> index_;  // normalised name -> entry index
  std::vector<std::string> names_;
  mutable std::mutex mutex_;
};

}  // namespace uikit
