// The test product end to end without the download: signed with a throwaway
// CA, verified, set up silently with the installer's arguments, found and
// started; the failing and hanging setups behave as their names say.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "../system/RecordingEventSink.h"
#include "TestPki.h"
#include "TestSupport.h"
#include "config/CConfigure.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "system/NetFrameCheck.h"
#include "system/ProgramLaunch.h"
#include "system/TrustCheck.h"

namespace {

using namespace std::chrono_literals;
using platform::ChildProcess;

const std::string kPrograms = QM_TESTPRODUCT_DIR;
constexpr const char* kInnoKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Brevio Video Editor}_is1";

class TestProductTest : public ::testing::Test {
 protected:
  TestProductTest() : pki_(folders_.root().path()) {}

  // The setup copied into a download folder, as the installer would have it.
  std::string download(const char* variant) {
    std::string path = folders_.tempFolder() + "brevio_video_editor_setup1.0.0.0.exe";
    std::filesystem::copy_file(kPrograms + variant, path, std::filesystem::copy_options::overwrite_existing);
    // The copy loses its execute bits here; makeExecutable in options() is what lets it start.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return path;
  }
  // The first entry is the program name, argv[0], which the setup leaves out of the arguments it
  // logs.
  std::vector<std::string> setupArgs(const std::string& folder) const {
    return {"brevio_video_editor_setup1.0.0.0.exe",
            "/VERYSILENT",
            "/SP-",
            "/NORESTART",
            "/DIR=" + folder + "/",
            "/LANG=ja",
            "/LOG=" + log()};
  }
  platform::SpawnOptions options() const {
    platform::SpawnOptions o;
    o.makeExecutable = true;
    // The child gets the test's registry folder, so keys the setup writes can be read back in this
    // process. The 20,000 ms hang is far longer than the 300 ms the hanging test waits.
    o.extraEnvironment = {"QM_REGISTRY_DIR=" + folders_.registryFolder(), "QM_TESTPRODUCT_NETFRAME=4.8",
                          "QM_TESTPRODUCT_HANG_MS=20000"};
    return o;
  }
  std::string log() const { return folders_.tempFolder() + "Brevio Video Editor_Setup_20261215090000.log"; }

  // Must stay ahead of pki_: members are built in declaration order, and pki_ is constructed from
  // this object's root path.
  qmtest::IsolatedUserFolders folders_;
  qmtest::TestPki pki_;
};

TEST_F(TestProductTest, SignedSetupInstallsTheProductSilently) {
  const std::string setup = download("brevio_setup");
  qmtest::ScopedSetting trust("signature_trust_store", pki_.caCert);
  // The unsigned file has to be refused with the trust store already in place, so that the later
  // success can only come from the signature.
  EXPECT_FALSE(FuntionImpl::VerifyEmbeddedSignature(setup));
  // Signs in place, input and output being the same path; an empty string means no error.
  ASSERT_EQ(platform::EmbeddedSignature::sign(setup, setup, pki_.signerKey, pki_.signerCert), "");
  ASSERT_TRUE(FuntionImpl::VerifyEmbeddedSignature(setup));

  // A signed setup still runs: the signature sits behind the program.
  const std::string folder = folders_.root().path() + "opt/Brevio Video Editor";
  auto child = ChildProcess::start(setup, setupArgs(folder), options());
  ASSERT_TRUE(child);
  ASSERT_EQ(child->wait(30s), ChildProcess::WaitResult::Exited);
  EXPECT_EQ(child->exitCode(), 0) << qmtest::readFile(log());

  EXPECT_TRUE(std::filesystem::exists(folder + "/BrevioVideoEditor.exe"));
  const std::string setupLog = qmtest::readFile(log());
  // The expected line is setupArgs() without its first entry, each argument in brackets and in the
  // order given; the slash after the folder comes from /DIR.
  EXPECT_NE(setupLog.find("Arguments: [/VERYSILENT] [/SP-] [/NORESTART] [/DIR=" + folder +
                          "/] [/LANG=ja] [/LOG=" + log() + "]"),
            std::string::npos)
      << setupLog;
  using platform::registry::Root;
  EXPECT_EQ(platform::registry::readString(Root::LocalMachine, kInnoKey, "DisplayName"), "Brevio Video Editor");
  EXPECT_EQ(platform::registry::readString(Root::LocalMachine, kInnoKey, "Inno Setup: Language"), "ja");

  // The product is found and started; it records its run.
  CConfigure config(1, 0, 0, ServiceClientPtr(nullptr, [](IWebLog*) {}));
  config.LoadState = CConfigure::kLoaded;
  config.Process_name = "BrevioVideoEditor.exe";
  const std::string program = FuntionImpl::productProgramPath(folder, config);
  ASSERT_EQ(program, folder + "/BrevioVideoEditor.exe");
  RecordingEventSink events;
  // The quotes keep the path in one piece, as the folder name contains spaces.
  ASSERT_EQ(FuntionImpl::StartTargetMainExe("\"" + program + "\"", events), 0);
  // The file may exist a moment before the product has written into it.
  const std::string ran = qmtest::waitForFileContent(folder + "/BrevioVideoEditor.ran");
  // The spaces around the entry make the match exact: a run in a subfolder would show a longer
  // path and fail.
  EXPECT_NE(ran.find(" cwd=" + folder + " "), std::string::npos) << ran;

  // It asks for a runtime the machine lacks.
  EXPECT_TRUE(FuntionImpl::WillShowNetFrameCheck(folder));
}

TEST_F(TestProductTest, FailingAndHangingSetups) {
  const std::string folder = folders_.root().path() + "opt/Brevio Video Editor";
  auto failing = ChildProcess::start(download("brevio_setup_fail"), setupArgs(folder), options());
  ASSERT_TRUE(failing);
  ASSERT_EQ(failing->wait(30s), ChildProcess::WaitResult::Exited);
  EXPECT_EQ(failing->exitCode(), 3);
  EXPECT_FALSE(std::filesystem::exists(folder));

  // The failing setup must have exited by now, because this download overwrites its file under the
  // same name and Linux refuses writes to a program that is running.
  auto hanging = ChildProcess::start(download("brevio_setup_hang"), setupArgs(folder), options());
  ASSERT_TRUE(hanging);
  // A timed-out wait leaves the child running, so the kill is needed to end it before the test
  // does.
  EXPECT_EQ(hanging->wait(300ms), ChildProcess::WaitResult::TimedOut);
  EXPECT_TRUE(hanging->kill());
}

TEST_F(TestProductTest, SetupRefusesToRunWithAWindow) {
  // /VERYSILENT is left out, and the setup answers with 2, distinct from the 3 of the failing
  // variant.
  auto child = ChildProcess::start(download("brevio_setup"), {"setup", "/LOG=" + log()}, options());
  ASSERT_TRUE(child);
  ASSERT_EQ(child->wait(30s), ChildProcess::WaitResult::Exited);
  EXPECT_EQ(child->exitCode(), 2);
}

}  // namespace
