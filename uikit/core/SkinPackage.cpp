/*
 * Opens a zip archive from memory, indexes its names once, and unpacks entries on demand.
 * openResource finds linked bytes and hands them to openMemory, which fills index_ and names_;
 * after that neither changes, so contains and the look-up in read need no lock. The libzip calls
 * in read share one archive handle and run under mutex_.
 */
#include "uikit/core/SkinPackage.h"

#include <zip.h>

#include <cstring>

#include "uikit/core/AttrParse.h"
#include "uikit/core/ResourceTable.h"

namespace uikit {

SkinPackage::~SkinPackage() {
  // Null when opening failed. Discarding frees the handle without writing anything, and runs
  // before owned_, which the archive may read from, is destroyed.
  if (archive_) zip_discard(archive_);
}

std::unique_ptr<SkinPackage> SkinPackage::openMemory(const void* data, std::size_t size, std::string& error,
                                                     bool copy) {
  std::unique_ptr<SkinPackage> pkg(new SkinPackage());
  const void* bytes = data;
  if (copy) {
    pkg->owned_.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    bytes = pkg->owned_.data();
  }
  if (size == 0) {
    error = "skin package is empty";
    return nullptr;
  }
  zip_error_t zerr;
  zip_error_init(&zerr);
  // The 0 keeps libzip from freeing the buffer, which it goes on reading for as long as the
  // archive is open.
  zip_source_t* src = zip_source_buffer_create(bytes, size, 0, &zerr);
  if (!src) {
    error = std::string("skin package cannot be read: ") + zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    return nullptr;
  }
  // No consistency check flag: archives written by "cmake -E tar" fail it.
  pkg->archive_ = zip_open_from_source(src, ZIP_RDONLY, &zerr);
  if (!pkg->archive_) {
    error = std::string("skin package is not a valid zip archive: ") + zip_error_strerror(&zerr);
    // A failed open does not take over the source, so it is freed here; after a successful one the
    // archive owns it.
    zip_source_free(src);
    zip_error_fini(&zerr);
    return nullptr;
  }
  zip_error_fini(&zerr);
  zip_int64_t count = zip_get_num_entries(pkg->archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(pkg->archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!name) continue;
    pkg->names_.emplace_back(name);
    pkg->index_.emplace(attr::normalizePath(name), i);  // first entry of a name wins
  }
  return pkg;
}

std::unique_ptr<SkinPackage> SkinPackage::openResource(std::string_view type, int id, std::string& error) {
  ResourceData res;
  if (!ResourceTable::find(type, id, res)) {
    error = "resource " + std::string(type) + " " + std::to_string(id) + " is not linked into this program";
    return nullptr;
  }
  return openMemory(res.data, res.size, error);
}

bool SkinPackage::contains(std::string_view path) const {
  return index_.count(attr::normalizePath(path)) != 0;
}

bool SkinPackage::read(std::string_view path, std::string& out, std::string* error) const {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  auto it = index_.find(attr::normalizePath(path));
  if (it == index_.end()) return fail("no entry \"" + std::string(path) + "\" in the skin package");
  std::lock_guard lock(mutex_);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(it->second), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    return fail("entry \"" + std::string(path) + "\" of the skin package is damaged");
  }
  // Tested on the stated size, before any memory is set aside for it.
  if (st.size > kMaxEntryBytes) {
    return fail("entry \"" + std::string(path) + "\" would unpack to " + std::to_string(st.size) +
                " bytes, more than the 64 MiB limit");
  }
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(it->second), 0);
  if (!file) return fail("entry \"" + std::string(path) + "\" cannot be opened: " + zip_strerror(archive_));
  out.assign(static_cast<std::size_t>(st.size), '\0');
  std::size_t got = 0;
  bool ok = true;
  // zip_fread may return fewer bytes than asked; an end or error before the stated size counts as
  // damage.
  while (got < out.size()) {
    zip_int64_t n = zip_fread(file, out.data() + got, out.size() - got);
    if (n <= 0) {
      ok = false;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  // One more read lets libzip reach the end of the stream and check the CRC.
  char probe = 0;
  // Only 0 is good: 1 means the data run past the stated size, a negative value a read or checksum
  // error.
  if (ok && zip_fread(file, &probe, 1) != 0) ok = false;
  zip_fclose(file);
  if (!ok) {
    // Drops the partial data. The earlier failures return before out is touched.
    out.clear();
    return fail("entry \"" + std::string(path) + "\" of the skin package is truncated or corrupt");
  }
  return true;
}

std::vector<std::string> SkinPackage::entryNames() const {
  return names_;
}

}  // namespace uikit
