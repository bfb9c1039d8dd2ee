// The embedded signature with real CMS signatures made by a throwaway CA.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "TestPki.h"
#include "TestSupport.h"
#include "platform/EmbeddedSignature.h"
#include "platform/Process.h"

namespace {

using platform::EmbeddedSignature;
using Status = EmbeddedSignature::Status;

// Signs a generated file with keys from a PKI made for each test, then verifies it whole, damaged,
// forged or signed again, and compares the status with the expected one. A signed file is the
// content, then the signature block, then a trailer of an eight-byte little-endian length and the
// magic; the tests compute their offsets and forgeries from that layout. The fixture writes the
// unsigned file before a test body runs, and signedFile() and verify() build on it. Two tests also
// run the signing tool and check its exit codes.
class EmbeddedSignatureTest : public ::testing::Test {
 protected:
  EmbeddedSignatureTest() : pki_(dir_.path()) {
    // A bit over three read blocks, so the stream crosses block ends.
    content_.resize((3u << 20) + 12345);
    // The fixed seed gives the same bytes in every run, so a failure at one offset can be
    // repeated.
    std::mt19937 random(7);
    for (char& c : content_) c = static_cast<char>(random());
    qmtest::writeFile(file(), content_);
  }

  std::string file() const { return dir_.file("setup.exe"); }
  // Uses EXPECT_EQ because ASSERT_EQ cannot stand in a function that returns a value. A failed
  // signing is therefore recorded, but the caller still gets the path and runs on.
  std::string signedFile() {
    std::string out = dir_.file("signed.exe");
    EXPECT_EQ(EmbeddedSignature::sign(file(), out, pki_.signerKey, pki_.signerCert), "");
    return out;
  }
  Status verify(const std::string& path, const std::string& deny = {}) {
    return EmbeddedSignature::verify(path, pki_.caCert, deny).status;
  }
  // Toggles the lowest bit, so the byte is sure to differ while the file keeps its size.
  static void flipByte(const std::string& path, std::uint64_t offset) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(offset));
    char c = 0;
    f.get(c);
    // The read moved the position one byte on, and a file stream needs a seek between reading and
    // writing; without it the changed byte would not land on the one that was read.
    f.seekp(static_cast<std::streamoff>(offset));
    f.put(static_cast<char>(c ^ 0x01));
  }

  // Must stay declared before pki_, whose constructor takes this folder's path; members are built
  // in the order of declaration.
  qmtest::TempDir dir_;
  qmtest::TestPki pki_;
  std::string content_;
};

TEST_F(EmbeddedSignatureTest, SignedByTheTrustedCaVerifies) {
  const std::string path = signedFile();
  EXPECT_EQ(verify(path), Status::Verified) << EmbeddedSignature::verify(path, pki_.caCert, "").detail;
  // The length is that of the content alone: 3 * 1,048,576 + 12,345 = 3,158,073 bytes, which is
  // also the offset where the signature starts.
  EXPECT_EQ(EmbeddedSignature::contentLength(path), static_cast<std::int64_t>(content_.size()));
  // The file's own bytes are untouched in front of the signature.
  EXPECT_EQ(qmtest::readFile(path).substr(0, content_.size()), content_);
}

TEST_F(EmbeddedSignatureTest, StatusTable) {
  const std::string good = signedFile();
  const std::string rogue = dir_.file("rogue.exe");
  ASSERT_EQ(EmbeddedSignature::sign(file(), rogue, pki_.rogueSignerKey, pki_.rogueSignerCert), "");
  const std::string mail = dir_.file("mail.exe");
  ASSERT_EQ(EmbeddedSignature::sign(file(), mail, pki_.emailSignerKey, pki_.emailSignerCert), "");

  // The rows also fix which finding wins: the rogue file has an unknown CA and a denied signer,
  // and Disallowed is expected, so the deny list outranks a missing trust chain. A deny entry may
  // name the signer or the CA above it.
  const struct {
    const char* what;
    std::string path;
    std::string trust;
    std::string deny;
    Status status;
  } cases[] = {
      {"unsigned", file(), pki_.caCert, "", Status::NotSigned},
      {"missing", dir_.file("missing.exe"), pki_.caCert, "", Status::Unreadable},
      {"folder", dir_.path(), pki_.caCert, "", Status::Unreadable},
      {"untrusted CA", rogue, pki_.caCert, "", Status::NotTrusted},
      {"other trust store", good, pki_.rogueCaCert, "", Status::NotTrusted},
      {"no trust store", good, dir_.file("none.pem"), "", Status::NotTrusted},
      {"system store", good, "/etc/ssl/certs/ca-certificates.crt", "", Status::NotTrusted},
      {"not for code signing", mail, pki_.caCert, "", Status::NotTrusted},
      {"signer denied", good, pki_.caCert, pki_.signerCert, Status::Disallowed},
      {"CA denied", good, pki_.caCert, pki_.caCert, Status::Disallowed},
      {"denied and untrusted", rogue, pki_.caCert, pki_.rogueSignerCert, Status::Disallowed},
      {"other cert denied", good, pki_.caCert, pki_.rogueSignerCert, Status::Verified},
  };
  for (const auto& c : cases) {
    const auto result = EmbeddedSignature::verify(c.path, c.trust, c.deny);
    EXPECT_EQ(result.status, c.status) << c.what << ": " << result.detail;
  }
}

TEST_F(EmbeddedSignatureTest, DenyListThatCannotBeReadRefusesEvenADeniedSigner) {
  const std::string good = signedFile();
  const std::string notPem = dir_.file("deny.txt");
  qmtest::writeFile(notPem, "not a certificate\n");
  const std::string empty = dir_.file("deny-empty.pem");
  qmtest::writeFile(empty, "");
  // Four ways to have no usable list: no file, a folder, text without a certificate, and nothing
  // at all. Each must refuse a signature that verifies without a list, since skipping the list
  // would let a denied signer pass.
  for (const std::string& deny : {dir_.file("missing.pem"), dir_.path(), notPem, empty}) {
    const auto result = EmbeddedSignature::verify(good, pki_.caCert, deny);
    EXPECT_EQ(result.status, Status::NotTrusted) << deny << ": " << result.detail;
    // The status is the same as for an unknown CA, so the text in detail is what tells the two
    // apart.
    EXPECT_NE(result.detail.find("deny list cannot be read"), std::string::npos) << result.detail;
  }
}

TEST_F(EmbeddedSignatureTest, AnyChangedByteFails) {
  const std::string path = signedFile();
  const auto size = std::filesystem::file_size(path);
  // The trailer starts at size - kTrailerSize, so one byte before it is the last of the signature.
  // Flipping the first trailer byte makes the length one larger or smaller, so the block no longer
  // starts where the signature does. Flipping the last byte breaks the magic, and the file then
  // counts as unsigned, not as malformed.
  const struct {
    const char* what;
    std::uint64_t offset;
    std::vector<Status> allowed;
  } cases[] = {
      {"first content byte", 0, {Status::ContentMismatch}},
      {"content in the middle", content_.size() / 2, {Status::ContentMismatch}},
      {"last content byte", content_.size() - 1, {Status::ContentMismatch}},
      // Inside the signature the byte may land in the certificate, the
      // signed attributes or the signature value: never verified.
      {"inside the signature", content_.size() + 200, {Status::ContentMismatch, Status::Malformed, Status::NotTrusted}},
      {"last signature byte",
       size - EmbeddedSignature::kTrailerSize - 1,
       {Status::ContentMismatch, Status::Malformed, Status::NotTrusted}},
      {"trailer length", size - EmbeddedSignature::kTrailerSize, {Status::Malformed}},
      {"trailer magic", size - 1, {Status::NotSigned}},
  };
  for (const auto& c : cases) {
    const std::string copy = dir_.file("copy.exe");
    // The copy of the previous row is still there, so it must be overwritten; each row then has
    // exactly one changed byte.
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    flipByte(copy, c.offset);
    const Status s = verify(copy);
    EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), s), c.allowed.end())
        << c.what << ": " << static_cast<int>(s);
  }
}

TEST_F(EmbeddedSignatureTest, ForgedTrailersAreRefused) {
  // Builds a trailer for any claimed length, lowest byte first: 64 becomes 0x40 and seven zero
  // bytes, then the magic follows.
  const auto trailer = [](std::uint64_t length) {
    std::string t(8, '\0');
    for (int i = 0; i < 8; ++i) t[static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return t + std::string(EmbeddedSignature::kMagic);
  };
  // With the magic present, a length that cannot be right is Malformed: "abc" leaves three bytes
  // before the trailer and the row claims four. The all-ones length would wrap round if the
  // trailer size were added to it. Without the magic the file is just NotSigned.
  const struct {
    const char* what;
    std::string bytes;
    Status status;
  } cases[] = {
      {"zero length", "abc" + trailer(0), Status::Malformed},
      {"longer than the file", "abc" + trailer(4), Status::Malformed},
      {"huge", "abc" + trailer(~0ull), Status::Malformed},
      {"garbage signature", "content" + std::string(64, 'x') + trailer(64), Status::Malformed},
      {"trailer only", trailer(0), Status::Malformed},
      {"shorter than a trailer", "QM", Status::NotSigned},
      {"empty", "", Status::NotSigned},
  };
  for (const auto& c : cases) {
    qmtest::writeFile(dir_.file("forged.exe"), c.bytes);
    EXPECT_EQ(verify(dir_.file("forged.exe")), c.status) << c.what;
  }
}

// The fixtures: a 31-byte file signed by a fixture CA (certificates valid
// until 2126, no key kept), and the same file with bytes hidden inside the
// signature block behind the signature, its declared length grown to match.
TEST(EmbeddedSignatureFixture, BytesHiddenInTheSignatureBlockAreRefused) {
  using std::chrono::seconds;
  const std::string fixtures = QM_SIGNATURE_FIXTURES;
  const std::string ca = fixtures + "signature-ca.pem";
  const std::string good = fixtures + "signed-setup.bin";
  const std::string padded = fixtures + "signed-setup-padded.bin";
  EXPECT_EQ(EmbeddedSignature::verify(good, ca, "").status, Status::Verified);
  const auto result = EmbeddedSignature::verify(padded, ca, "");
  EXPECT_EQ(result.status, Status::Malformed) << result.detail;
  // The tool tells the same story as the installer.
  auto run = platform::runCaptured(QM_SIGN_TOOL, {"qm-sign", "verify", good, "--ca", ca}, seconds(30));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  run = platform::runCaptured(QM_SIGN_TOOL, {"qm-sign", "verify", padded, "--ca", ca}, seconds(30));
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("malformed signature"), std::string::npos) << run.output;
}

TEST_F(EmbeddedSignatureTest, SignatureBlockHoldsExactlyOneSignature) {
  // A second valid signature behind the first, in one block: each object
  // alone is fine, the block is not.
  const std::string path = signedFile();
  const std::string bytes = qmtest::readFile(path);
  const std::size_t trailerAt = bytes.size() - EmbeddedSignature::kTrailerSize;
  const std::string signature = bytes.substr(content_.size(), trailerAt - content_.size());
  const std::string block = signature + signature;
  std::string trailer(8, '\0');
  // The length covers both copies, so the trailer itself is consistent and the refusal has to come
  // from the bytes after the first signature.
  for (std::size_t i = 0; i < 8; ++i) trailer[i] = static_cast<char>((block.size() >> (8 * i)) & 0xFF);
  const std::string doubled = dir_.file("doubled.exe");
  qmtest::writeFile(doubled, content_ + block + trailer + std::string(EmbeddedSignature::kMagic));
  EXPECT_EQ(verify(doubled), Status::Malformed);
}

TEST_F(EmbeddedSignatureTest, SigningAgainReplacesTheSignatureAndEmptyFilesSign) {
  const std::string path = signedFile();
  ASSERT_EQ(EmbeddedSignature::sign(path, path, pki_.signerKey, pki_.signerCert), "");
  EXPECT_EQ(verify(path), Status::Verified);
  // Had the second signature been put behind the first, the content length would have grown by the
  // old signature and trailer.
  EXPECT_EQ(EmbeddedSignature::contentLength(path), static_cast<std::int64_t>(content_.size()));

  qmtest::writeFile(dir_.file("empty.exe"), "");
  ASSERT_EQ(EmbeddedSignature::sign(dir_.file("empty.exe"), dir_.file("empty.exe"), pki_.signerKey, pki_.signerCert),
            "");
  // An empty file leaves just the signature block and trailer, which is valid; the bare trailer
  // with length zero in ForgedTrailersAreRefused is not.
  EXPECT_EQ(verify(dir_.file("empty.exe")), Status::Verified);

  EXPECT_NE(EmbeddedSignature::sign(file(), dir_.file("x.exe"), dir_.file("no.key"), pki_.signerCert), "");
  EXPECT_NE(EmbeddedSignature::sign(file(), dir_.file("x.exe"), pki_.signerKey, dir_.file("no.pem")), "");
  // A failed signing must leave no output that could be taken for a signed file.
  EXPECT_FALSE(std::filesystem::exists(dir_.file("x.exe")));
}

TEST_F(EmbeddedSignatureTest, TrustStoreAndDenyListAreSettings) {
  const std::string path = signedFile();
  {
    qmtest::ScopedSetting trust("signature_trust_store", pki_.caCert);
    EXPECT_EQ(EmbeddedSignature::verify(path).status, Status::Verified);
    qmtest::ScopedSetting deny("signature_deny_list", pki_.signerCert);
    EXPECT_EQ(EmbeddedSignature::verify(path).status, Status::Disallowed);
  }
  // The default store is the system's, which does not know the test CA.
  EXPECT_EQ(EmbeddedSignature::verify(path).status, Status::NotTrusted);
}

TEST_F(EmbeddedSignatureTest, SigningTool) {
  using std::chrono::seconds;
  const std::string tool = QM_SIGN_TOOL;
  const std::string out = dir_.file("tool.exe");
  auto run = platform::runCaptured(
      tool, {"qm-sign", "sign", file(), "--key", pki_.signerKey, "--cert", pki_.signerCert, "--out", out}, seconds(30));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  run = platform::runCaptured(tool, {"qm-sign", "verify", out, "--ca", pki_.caCert}, seconds(30));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("verified"), std::string::npos);
  run = platform::runCaptured(tool, {"qm-sign", "verify", out, "--ca", pki_.rogueCaCert}, seconds(30));
  EXPECT_EQ(run.exitCode, 1) << run.output;
  run = platform::runCaptured(tool, {"qm-sign", "verify", file(), "--ca", pki_.caCert}, seconds(30));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("not signed"), std::string::npos);
  run = platform::runCaptured(tool, {"qm-sign", "sign", file()}, seconds(30));
  // Key, certificate and output are missing: 2 marks a wrong call, while 1 is the answer for a
  // file that does not verify.
  EXPECT_EQ(run.exitCode, 2);
}

}  // namespace
