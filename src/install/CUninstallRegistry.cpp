/*
 * Keeps a small failure count in the product's uninstall key and answers from it whether CDN
 * addresses are to be avoided. Both count methods go through the same read and write helpers,
 * which turn registry failures into 0 instead of throwing.
 */
#include "install/CUninstallRegistry.h"

#include "install/InstallFolder.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "system/SystemInfo.h"

namespace {
constexpr auto kHklm = platform::registry::Root::LocalMachine;
}

CUninstallRegistry::CUninstallRegistry(std::string_view softwareName)
    : key_(std::string(kUninstallRoot) + productFolderName(softwareName)) {}

int CUninstallRegistry::readUninstallValue(std::string_view name, std::string& text) const {
  const std::optional<std::string> value = platform::registry::readString(kHklm, key_, name);
  // The longest text accepted is 129 units. On a refusal the caller's text is left untouched.
  if (!value || platform::utf16Length(*value) >= 130) return 0;
  text = *value;
  return 1;
}

int CUninstallRegistry::writeUninstallValue(std::string_view name, std::string_view text) const {
  return platform::registry::writeString(kHklm, key_, name, text) ? 1 : 0;
}

bool CUninstallRegistry::isCdnForbidden() const {
  std::string text;
  // No readable count is taken as no failures, so the CDN stays allowed.
  if (readUninstallValue(kCdnFailureValue, text) == 0) return false;
  return platform::toInt32OrZero(FuntionImpl::WideToAnsi(text)) >= kCdnForbiddenFrom;
}

void CUninstallRegistry::countCdnFailure() const {
  std::string text;
  int n = 1;
  if (readUninstallValue(kCdnFailureValue, text) == 1) {
    const int value = platform::toInt32OrZero(text);
    // A stored "3" becomes 4 and "9" becomes 10, which is written as ":". Text that reads as 0
    // starts again at 1.
    n = value < 1 ? 1 : value + 1;
  }
  // One character, as stored since the first version; past "9" come ":" and
  // the characters after it. Counts beyond the character range cannot occur
  // because ":" reads back as 0.
  const char stored = static_cast<char>(0x30 + std::min(n, 0x7E - 0x30));
  writeUninstallValue(kCdnFailureValue, std::string(1, stored));
}
