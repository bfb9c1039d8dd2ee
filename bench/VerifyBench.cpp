// qm-verify-bench FILE MD5: the install road's verification of a downloaded
// setup file, exactly as the road makes it (CInstallRoad::verifySetupFile):
// the MD5 check against the expected digest (which also writes the marker
// file FILE.db) and the embedded-signature check (trust store from the
// setting signature_trust_store). Exit 0 when both pass, 1 otherwise;
// bench/verify.sh times it against md5sum.
#include <cstdio>

#include "config/CConfigure.h"
#include "install/CInstallRoad.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    // Standard error is the only place to tell; the exit code tells it too.
    (void)std::fprintf(stderr, "usage: qm-verify-bench FILE MD5\n");
    return 64;
  }
  CConfigure config(121, 1, 0, ServiceClientPtr(nullptr, [](IWebLog*) {}));
  config.LoadOrigin = CConfigure::kOriginServer;
  config.Software_version = "1.0.0.0";
  config.Md5 = argv[2];
  const auto checks = CInstallRoad::verifySetupFile(argv[1], config);
  return checks.md5Failed || checks.signatureFailed ? 1 : 0;
}
