#include <gtest/gtest.h>

#include "TestPki.h"
#include "TestSupport.h"
#include "log/Log.h"
#include "platform/Text.h"
#include "system/TrustCheck.h"

namespace {

using namespace FuntionImpl;
using Status = platform::EmbeddedSignature::Status;

TEST(TrustCheck, MessageTable) {
  const std::string path = "/tmp/x/setup.exe";
  const struct {
    Status status;
    std::int32_t code;
    const char* message;
  } cases[] = {
      {Status::Verified, 0, "The file \"/tmp/x/setup.exe\" is signed and the signature was verified."},
      {Status::NotSigned, kTrustNoSignature, "The file \"/tmp/x/setup.exe\" is not signed."},
      {Status::Unreadable, kTrustNoSignature,
       "An unknown error occurred trying to verify the signature of the \"/tmp/x/setup.exe\" file."},
      {Status::Disallowed, kTrustExplicitDistrust, "The signature is present, but specifically disallowed."},
      {Status::NotTrusted, kTrustSubjectNotTrusted, "The signature is present, but not trusted."},
      {Status::ContentMismatch, kTrustBadDigest, "Error is: 0x80096010."},
      {Status::Malformed, kTrustBadEncoding, "Error is: 0x8009310b."},
  };
  for (const auto& c : cases) {
    const TrustStatus s = TrustStatusFor(c.status);
    EXPECT_EQ(s.status, c.code);
    EXPECT_EQ(TrustMessage(s, path), c.message);
  }
  // The other "no signature" details of Windows read as "not signed" too.
  EXPECT_EQ(TrustMessage({kTrustNoSignature, kTrustSubjectFormUnknown}, path),
            "The file \"" + path + "\" is not signed.");
  EXPECT_EQ(TrustMessage({kTrustNoSignature, kTrustProviderUnknown}, path), "The file \"" + path + "\" is not signed.");
  EXPECT_EQ(TrustMessage({kTrustSecuritySettings, 0}, path).substr(0, 28), "CRYPT_E_SECURITY_SETTINGS - ");
  // Cut to the 255 units of the Windows buffer, never inside a character.
  const std::string longPath(300, 'a');
  EXPECT_EQ(TrustMessage({kTrustSuccess, 0}, longPath).size(), 255u);
  const std::string message =
      TrustMessage({kTrustSuccess, 0}, "/" + std::string(200, 'x') + "\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_LE(platform::utf16Length(message), 255u);
  EXPECT_TRUE(platform::isValidUtf8(message));
}

TEST(TrustCheck, VerifyLogsTheStatusAndMessage) {
  qmtest::TempDir dir;
  qmtest::TestPki pki(dir.path());
  const std::string file = dir.file("setup.exe");
  qmtest::writeFile(file, "program bytes");
  qmtest::ScopedSetting trust("signature_trust_store", pki.caCert);

  {
    qm::log::LogCapture log;
    EXPECT_FALSE(VerifyEmbeddedSignature(file));
    EXPECT_TRUE(
        log.contains(" VerifyEmbeddedSignature result is -2146762496, The file \"" + file + "\" is not signed."));
  }
  ASSERT_EQ(platform::EmbeddedSignature::sign(file, file, pki.signerKey, pki.signerCert), "");
  {
    qm::log::LogCapture log;
    EXPECT_TRUE(VerifyEmbeddedSignature(file));
    EXPECT_TRUE(log.contains(" VerifyEmbeddedSignature result is 0, The file \"" + file +
                             "\" is signed and the signature was verified."));
  }
  {
    qmtest::ScopedSetting deny("signature_deny_list", pki.signerCert);
    qm::log::LogCapture log;
    EXPECT_FALSE(VerifyEmbeddedSignature(file));
    EXPECT_TRUE(
        log.contains(" VerifyEmbeddedSignature result is -2146762479, The signature is present, but "
                     "specifically disallowed."));
  }
  {
    qmtest::ScopedSetting other("signature_trust_store", pki.rogueCaCert);
    qm::log::LogCapture log;
    EXPECT_FALSE(VerifyEmbeddedSignature(file));
    EXPECT_TRUE(
        log.contains(" VerifyEmbeddedSignature result is -2146762748, The signature is present, but not trusted."));
  }
}

}  // namespace
