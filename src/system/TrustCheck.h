// The trust check of a downloaded program: its embedded signature
// (platform/EmbeddedSignature.h) must verify and chain to the trust store.
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/EmbeddedSignature.h"

namespace FuntionImpl {

// The verification statuses, numbered as Windows numbers them,
// because the log line carries the number.
inline constexpr std::int32_t kTrustSuccess = 0;
inline constexpr std::int32_t kTrustNoSignature = static_cast<std::int32_t>(0x800B0100u);
inline constexpr std::int32_t kTrustSubjectFormUnknown = static_cast<std::int32_t>(0x800B0003u);
inline constexpr std::int32_t kTrustProviderUnknown = static_cast<std::int32_t>(0x800B0001u);
inline constexpr std::int32_t kTrustExplicitDistrust = static_cast<std::int32_t>(0x800B0111u);
inline constexpr std::int32_t kTrustSubjectNotTrusted = static_cast<std::int32_t>(0x800B0004u);
inline constexpr std::int32_t kTrustSecuritySettings = static_cast<std::int32_t>(0x80092026u);
inline constexpr std::int32_t kTrustBadDigest = static_cast<std::int32_t>(0x80096010u);
inline constexpr std::int32_t kTrustBadEncoding = static_cast<std::int32_t>(0x8009310Bu);
// The "last error" that tells a file without a signature from one that
// could not be examined.
inline constexpr std::int32_t kTrustDetailFileUnreadable = static_cast<std::int32_t>(0x80070002u);

struct TrustStatus {
  std::int32_t status = kTrustSuccess;
  std::int32_t lastError = 0;
};

TrustStatus TrustStatusFor(platform::EmbeddedSignature::Status status);

// The message for a status (the file path fills its %s), cut to the 255
// UTF-16 units of the Windows version's buffer.
std::string TrustMessage(const TrustStatus& status, std::string_view path);

// True only when the file's signature verified. Logs
// " VerifyEmbeddedSignature result is <status>, <message>".
bool VerifyEmbeddedSignature(const std::string& path);
// The same for a verification already made (on another thread, say).
bool VerifyEmbeddedSignature(const std::string& path, const platform::EmbeddedSignature::Result& result);

}  // namespace FuntionImpl
