// What the programs believe: settings files, trust stores, the registry
// store's folder and the private temporary folder only when they, and the
// folders above them, are the user's or root's and nobody else may change
// them. Files of another user can only be made by root: those cases run
// when the tests do.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TestPki.h"
#include "TestSupport.h"
#include "platform/EmbeddedSignature.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/Settings.h"
#include "platform/TrustedPath.h"

namespace {

namespace fs = std::filesystem;
constexpr uid_t kNobody = 65534;

class Trust : public ::testing::Test {
 protected:
  qmtest::TempDir dir;
  // A file of `mode` in a folder of `folderMode`, both ours unless root
  // gives them to nobody.
  std::string make(const std::string& name, mode_t mode, mode_t folderMode = 0755, bool othersFolder = false,
                   bool othersFile = false) {
    const std::string folder = dir.path() + name + ".d";
    fs::create_directory(folder);
    std::string file = folder + "/" + name;
    qmtest::writeFile(file, "collect_url = http://127.0.0.1:9/" + name + "\n");
    EXPECT_EQ(::chmod(file.c_str(), mode), 0);
    EXPECT_EQ(::chmod(folder.c_str(), folderMode), 0);
    if (othersFolder) {
      EXPECT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    }
    if (othersFile) {
      EXPECT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    }
    return file;
  }
};

TEST_F(Trust, OwnerModesAndTheFoldersAbove) {
  const struct {
    const char* name;
    mode_t mode;
    mode_t folderMode;
    bool othersFolder;
    bool othersFile;
    bool rootOnly;
    bool trusted;
  } cases[] = {
      {"plain", 0644, 0755, false, false, false, true},
      {"private", 0600, 0700, false, false, false, true},
      {"world-writable", 0666, 0755, false, false, false, false},
      {"group-writable", 0664, 0755, false, false, false, false},
      {"in-an-open-folder", 0644, 0777, false, false, false, false},
      {"in-a-sticky-folder", 0644, 01777, false, false, false, true},
      {"of-another-user", 0644, 0755, false, true, true, false},
      {"in-another-users-folder", 0644, 0755, true, false, true, false},
  };
  for (const auto& c : cases) {
    if (c.rootOnly && ::geteuid() != 0) continue;
    std::string reason;
    EXPECT_EQ(platform::isTrustedPath(make(c.name, c.mode, c.folderMode, c.othersFolder, c.othersFile), &reason),
              c.trusted)
        << c.name << ": " << reason;
    EXPECT_EQ(reason.empty(), c.trusted) << c.name;
  }
  EXPECT_FALSE(platform::isTrustedPath(dir.file("missing")));
  // A link is judged by where it leads.
  const std::string open = make("open", 0666);
  fs::create_symlink(open, dir.file("link"));
  EXPECT_FALSE(platform::isTrustedPath(dir.file("link")));
  fs::create_symlink(make("fine", 0644), dir.file("good-link"));
  EXPECT_TRUE(platform::isTrustedPath(dir.file("good-link")));
}

// The settings file names the trust stores: one that another user owns or
// may change is not read at all.
TEST_F(Trust, ASettingsFileOfAnotherUserOrThatOthersMayChangeIsNotRead) {
  const struct {
    const char* name;
    mode_t mode;
    bool othersFile;
    bool read;
  } cases[] = {{"mine", 0644, false, true}, {"shared", 0666, false, false}, {"theirs", 0644, true, false}};
  for (const auto& c : cases) {
    if (c.othersFile && ::geteuid() != 0) continue;
    const std::string file = make(c.name, c.mode, 0755, false, c.othersFile);
    qmtest::ScopedEnv named("QM_SETTINGS_FILE", file);
    platform::reloadSettingFiles();
    EXPECT_EQ(platform::setting("collect_url", "builtin"),
              c.read ? "http://127.0.0.1:9/" + std::string(c.name) : std::string("builtin"))
        << c.name;
  }
  platform::reloadSettingFiles();
}

// A root run must not take another user's trust store (or deny list): the
// store is left empty, and nothing verifies.
TEST_F(Trust, ATrustStoreOthersMayChangeVerifiesNothing) {
  qmtest::TestPki pki(dir.path());
  const std::string setup = dir.file("setup.exe");
  qmtest::writeFile(setup, "the product");
  ASSERT_EQ(platform::EmbeddedSignature::sign(setup, setup, pki.signerKey, pki.signerCert), "");
  ASSERT_EQ(platform::EmbeddedSignature::verify(setup, pki.caCert, "").status,
            platform::EmbeddedSignature::Status::Verified);
  const std::string shared = dir.file("shared-ca.pem");
  fs::copy_file(pki.caCert, shared);
  ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
  const auto result = platform::EmbeddedSignature::verify(setup, shared, "");
  EXPECT_EQ(result.status, platform::EmbeddedSignature::Status::NotTrusted);
  EXPECT_NE(result.detail.find("trust store not used"), std::string::npos) << result.detail;
  const std::string sharedDeny = dir.file("shared-deny.pem");
  fs::copy_file(pki.rogueSignerCert, sharedDeny);
  ASSERT_EQ(::chmod(sharedDeny.c_str(), 0666), 0);
  EXPECT_EQ(platform::EmbeddedSignature::verify(setup, pki.caCert, sharedDeny).status,
            platform::EmbeddedSignature::Status::NotTrusted);
}

TEST_F(Trust, ARegistryFolderOthersMayChangeIsNotUsed) {
  const std::string registry = dir.path() + "registry/";
  fs::create_directory(registry);
  qmtest::ScopedSetting folder("registry_dir", registry);
  using platform::registry::Root;
  ASSERT_TRUE(platform::registry::writeString(Root::LocalMachine, "SOFTWARE\\Test", "v", "kept"));
  EXPECT_EQ(platform::registry::readString(Root::LocalMachine, "SOFTWARE\\Test", "v"), "kept");
  ASSERT_EQ(::chmod(registry.c_str(), 0777), 0);
  EXPECT_EQ(platform::registry::readString(Root::LocalMachine, "SOFTWARE\\Test", "v"), std::nullopt);
  EXPECT_FALSE(platform::registry::writeString(Root::LocalMachine, "SOFTWARE\\Test", "v", "planted"));
}

// A HOME (or cache folder) that is another user's: the private folder made
// inside it could be swapped by them, so there is none.
TEST_F(Trust, NoTemporaryFolderInsideAnotherUsersFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's folder";
  const std::string theirs = dir.path() + "their-cache";
  fs::create_directory(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNobody), 0);
  qmtest::ScopedEnv tmp("TMPDIR", std::nullopt);
  qmtest::ScopedEnv cache("XDG_CACHE_HOME", theirs);
  EXPECT_EQ(platform::userTempFolder(), "");
  EXPECT_TRUE(fs::is_empty(theirs));  // nothing of ours was made in it
  // The same folder of ours below a folder of ours is fine.
  const std::string ours = dir.path() + "our-cache";
  fs::create_directory(ours);
  qmtest::ScopedEnv ourCache("XDG_CACHE_HOME", ours);
  EXPECT_EQ(platform::userTempFolder(), ours + "/quillmarsh/");
}

}  // namespace
