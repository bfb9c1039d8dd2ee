// The embedded signature that stands in for an embedded code signature. A
// signed file is laid out as
//
//   [the file's own bytes][signature: detached CMS SignedData, DER][trailer]
//
// and the trailer is kTrailerSize bytes at the very end: the signature's
// length as an unsigned 64-bit little-endian number, then the 16 characters
// of kMagic. The signature covers exactly the file's own bytes.
//
// Verification (verifyEmbeddedSignature) checks, in this order: the trailer;
// that the signing certificate and its chain are not on the deny list (the
// setting "signature_deny_list": a PEM file of certificates, compared by
// SHA-256 fingerprint; empty = none); that the chain leads to the trust
// store (the setting "signature_trust_store": a PEM file or a hashed
// certificate folder, default the system CA bundle) and that a signer with
// an extended key usage allows code signing; and last the signature over the
// content. The content is read as a stream in large fixed blocks, so memory
// use does not grow with the file. A trust store or deny list that another
// user owns or may change (TrustedPath.h) is not used: nothing verifies.
//
// Thread-safe; any thread.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

namespace platform {

class EmbeddedSignature {
 public:
  static constexpr std::string_view kMagic = "QM-EMBEDDED-SIG1";
  static constexpr std::size_t kTrailerSize = 8 + 16;
  // Real signatures are a few kilobytes; anything larger is not ours.
  static constexpr std::uint64_t kMaxSignatureBytes = 1 << 20;

  enum class Status {
    Verified,
    NotSigned,        // no trailer
    Unreadable,       // the file cannot be opened or read
    Malformed,        // a trailer, but no usable signature behind it
    ContentMismatch,  // the signature does not match the bytes (a changed file)
    NotTrusted,       // no chain to the trust store, or not for code signing
    Disallowed,       // the signer or its chain is on the deny list
  };

  struct Result {
    Status status = Status::Unreadable;
    std::string detail;  // for the log: what failed, in OpenSSL's words
  };

  // Uses the settings above. A stop request ends the reading of the
  // content between two blocks: Unreadable, "stopped on request".
  static Result verify(const std::string& path, const std::stop_token& stop = {});
  static Result verify(const std::string& path, const std::string& trustStore, const std::string& denyList,
                       const std::stop_token& stop = {});

  // Writes output = input's own bytes (an earlier signature is dropped) +
  // a new signature + trailer. keyPem and certPem are PEM files; chainPem
  // (optional) holds intermediate certificates to carry along. output may
  // be input; the file is replaced atomically. Empty text on success, else
  // the reason.
  static std::string sign(const std::string& input, const std::string& output, const std::string& keyPem,
                          const std::string& certPem, const std::string& chainPem = {});

  // The length of the file's own bytes (without signature and trailer), or
  // -1 when the file cannot be read.
  static std::int64_t contentLength(const std::string& path);
};

}  // namespace platform
