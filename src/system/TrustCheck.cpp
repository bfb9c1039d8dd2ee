#include "system/TrustCheck.h"

#include "log/Log.h"
#include "platform/Text.h"

namespace FuntionImpl {
namespace {

constexpr std::size_t kMessageUnits = 255;

// Joins the pieces instead of using a format string, so a "%" in the path stays an ordinary
// character and the path may have any length.
std::string withPath(std::string_view before, std::string_view path, std::string_view after) {
  std::string text(before);
  text += path;
  text += after;
  return text;
}

}  // namespace

TrustStatus TrustStatusFor(platform::EmbeddedSignature::Status status) {
  using S = platform::EmbeddedSignature::Status;
  switch (status) {
    case S::Verified:
      return {kTrustSuccess, 0};
    case S::NotSigned:
      return {kTrustNoSignature, kTrustNoSignature};
    // Shares its status with NotSigned; only lastError differs, and TrustMessage relies on that to
    // choose between "is not signed" and "An unknown error occurred".
    case S::Unreadable:
      return {kTrustNoSignature, kTrustDetailFileUnreadable};
    case S::Malformed:
      return {kTrustBadEncoding, kTrustBadEncoding};
    case S::ContentMismatch:
      return {kTrustBadDigest, kTrustBadDigest};
    case S::NotTrusted:
      return {kTrustSubjectNotTrusted, kTrustSubjectNotTrusted};
    case S::Disallowed:
      return {kTrustExplicitDistrust, kTrustExplicitDistrust};
  }
  // Reached only by a value outside the listed cases. It is treated like an unreadable file, so an
  // unexpected verdict never counts as success.
  return {kTrustNoSignature, kTrustDetailFileUnreadable};
}

std::string TrustMessage(const TrustStatus& s, std::string_view path) {
  std::string message;
  switch (s.status) {
    case kTrustSuccess:
      message = withPath("The file \"", path, "\" is signed and the signature was verified.");
      break;
    case kTrustNoSignature:
      if (s.lastError == kTrustNoSignature || s.lastError == kTrustSubjectFormUnknown ||
          s.lastError == kTrustProviderUnknown) {
        message = withPath("The file \"", path, "\" is not signed.");
      } else {
        message = withPath("An unknown error occurred trying to verify the signature of the \"", path, "\" file.");
      }
      break;
    case kTrustExplicitDistrust:
      message = "The signature is present, but specifically disallowed.";
      break;
    case kTrustSubjectNotTrusted:
      message = "The signature is present, but not trusted.";
      break;
    case kTrustSecuritySettings:
      message =
          "CRYPT_E_SECURITY_SETTINGS - The hash representing the subject or the publisher wasn't explicitly trusted "
          "by the admin and admin policy has disabled user trust. No signature, publisher or timestamp errors.";
      break;
    default:
      message = platform::formatText("Error is: 0x%x.", static_cast<unsigned>(s.status));
  }
  return platform::truncateUtf16(platform::toValidUtf8(message), kMessageUnits);
}

bool VerifyEmbeddedSignature(const std::string& path) {
  return VerifyEmbeddedSignature(path, platform::EmbeddedSignature::verify(path));
}

bool VerifyEmbeddedSignature(const std::string& path, const platform::EmbeddedSignature::Result& result) {
  const TrustStatus status = TrustStatusFor(result.status);
  QMLOG << " VerifyEmbeddedSignature result is " << status.status << ", " << TrustMessage(status, path);
  return status.status == kTrustSuccess;
}

}  // namespace FuntionImpl
