/*
 * Builds small zip archives in memory and checks how SkinPackage opens and reads them, alongside a
 * package embedded in the test program. Failures are expected at two stages: a bad container is
 * refused on opening, while a damaged or oversized entry lets the package open and fails only when
 * read. Each failure must also leave a message in the error string.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <string>
#include <vector>

#include "uikit/core/ResourceTable.h"
#include "uikit/core/SkinPackage.h"

using uikit::SkinPackage;

namespace {

// Writes a zip archive in memory with libzip.
std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
  // zip_open_from_source takes over the source and zip_close releases it, so this extra reference
  // keeps the written bytes readable afterwards; zip_source_free below drops it.
  zip_source_keep(out);
  zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &err);
  for (auto& [name, data] : entries) {
    // The last argument 0 means libzip neither copies nor frees the data, so the entries must
    // outlive zip_close, which is when they are read and compressed.
    zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
    zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8);
  }
  zip_close(za);
  std::string bytes;
  zip_source_open(out);
  zip_source_seek(out, 0, SEEK_END);
  // The position at the end is the archive's size; the second seek rewinds so that the read starts
  // at byte 0.
  bytes.resize(static_cast<size_t>(zip_source_tell(out)));
  zip_source_seek(out, 0, SEEK_SET);
  zip_source_read(out, bytes.data(), bytes.size());
  zip_source_close(out);
  zip_source_free(out);
  zip_error_fini(&err);
  return bytes;
}

TEST(SkinPackage, EmbeddedPackageFindsEntriesWithoutRegardToCaseAndSlash) {
  std::string error;
  auto pkg = SkinPackage::openResource("zipres", 138, error);
  ASSERT_TRUE(pkg) << error;
  struct Case {
    const char* asked;
    bool found;
  } cases[] = {
      {"skin\\btn_Start_now.png", true},
      {"skin/btn_start_now.png", true},
      {"SKIN/BTN4.PNG", true},
      {"TestMain.xml", true},
      {"testmain.XML", true},
      {"./scrollbar.bmp", true},
      {"language\\language_arabic.xml", true},
      {"skin/missing.png", false},
      {"", false},
  };
  for (const auto& c : cases) {
    std::string data;
    EXPECT_EQ(pkg->read(c.asked, data, &error), c.found) << c.asked;
    if (c.found) {
      EXPECT_FALSE(data.empty()) << c.asked;
    }
  }
}

TEST(SkinPackage, UnknownResourceIsAClearError) {
  std::string error;
  EXPECT_FALSE(SkinPackage::openResource("ZIPRES", 999, error));
  EXPECT_NE(error.find("999"), std::string::npos);
}

TEST(SkinPackage, GarbageAndTruncatedArchivesAreRefused) {
  std::string good = makeZip({{"a.xml", "<Window/>"}, {"skin/b.png", std::string(500, 'x')}});
  std::string error;
  ASSERT_TRUE(SkinPackage::openMemory(good.data(), good.size(), error, true)) << error;

  const std::string garbage(4096, '\x5a');
  // A zip's directory sits at its end, so the first half alone has lost it.
  const std::string truncated = good.substr(0, good.size() / 2);
  for (const std::string* bad : {&garbage, &truncated}) {
    error.clear();
    EXPECT_FALSE(SkinPackage::openMemory(bad->data(), bad->size(), error, true));
    EXPECT_NE(error.find("not a valid zip"), std::string::npos) << error;
  }
  error.clear();
  EXPECT_FALSE(SkinPackage::openMemory(good.data(), 0, error));
  EXPECT_FALSE(error.empty());
}

TEST(SkinPackage, DamagedEntryDataFailsTheRead) {
  std::string zip = makeZip({{"a.txt", std::string(4000, 'A') + std::string(4000, 'B')}});
  // The entry's compressed data start right after the 30-byte local header and its name.
  for (size_t i = 36; i < 44 && i < zip.size(); ++i) zip[i] = static_cast<char>(zip[i] ^ 0x55);
  std::string error;
  // Only bytes 36 to 43 were flipped, within the entry's data, and the directory at the end is
  // intact, so opening still succeeds.
  auto pkg = SkinPackage::openMemory(zip.data(), zip.size(), error, true);
  ASSERT_TRUE(pkg) << error;
  std::string data;
  EXPECT_FALSE(pkg->read("a.txt", data, &error));
  EXPECT_TRUE(data.empty());
  EXPECT_NE(error.find("corrupt"), std::string::npos) << error;
}

TEST(SkinPackage, EntryAboveTheLimitIsRefusedWithoutUnpacking) {
  // One byte over the limit; zeros compress so well that the archive itself stays small.
  std::string big(SkinPackage::kMaxEntryBytes + 1, '\0');
  std::string zip = makeZip({{"big.bin", big}, {"small.txt", "ok"}});
  big.clear();
  big.shrink_to_fit();
  std::string error;
  auto pkg = SkinPackage::openMemory(zip.data(), zip.size(), error, true);
  ASSERT_TRUE(pkg) << error;
  std::string data;
  EXPECT_FALSE(pkg->read("big.bin", data, &error));
  EXPECT_NE(error.find("64 MiB"), std::string::npos) << error;
  // One refused entry must not spoil the package for the others.
  EXPECT_TRUE(pkg->read("small.txt", data, &error));
  EXPECT_EQ(data, "ok");
}

}  // namespace
