#include "platform/SettingKeys.h"

#include <array>

namespace platform::settings {

std::span<const Key> all() {
  static constexpr std::array kAll = {
      kServiceListUrl,       kServiceFallbackUrl, kLocationUrl,
      kCollectUrl,           kAlertUrl,           kAnalyticsPropertyId,
      kSignatureTrustStore,  kSignatureDenyList,  kTlsCaFile,
      kRegistryDir,          kProgramsDir,        kSystemctlPath,
      kServiceStopTimeoutMs, kServicePollMs,      kUrlOpener,
      kDoNotTrack,           kTestSetupPassMs,    kTestSpeedTestStepMs,
      kTestNoSpeedMs,        kTestNoProgressMs,   kTestWeblogRequestMs,
      kTestHitConnectMs,     kTestHitMs,
  };
  return kAll;
}

}  // namespace platform::settings
