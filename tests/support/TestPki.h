// Throwaway certificates for signature tests, made fresh in a folder with
// OpenSSL: a test CA and a code-signing certificate it issued, a second
// ("rogue") CA that nobody trusts with its own code-signing certificate,
// a certificate of the test CA that is only for e-mail, and TLS server
// certificates for 127.0.0.1 and localhost from each CA. P-256 keys, so
// making them takes milliseconds. Nothing here is ever committed.
#pragma once

#include <string>

namespace qmtest {

struct TestPki {
  explicit TestPki(const std::string& folder);  // folder ends with "/"

  std::string caCert;       // PEM, the trust store of the tests
  std::string signerKey;    // PEM private key
  std::string signerCert;   // issued by caCert, extended key usage codeSigning
  std::string rogueCaCert;  // a CA the tests do not trust
  std::string rogueSignerKey;
  std::string rogueSignerCert;  // issued by rogueCaCert
  std::string emailSignerKey;
  std::string emailSignerCert;  // issued by caCert, extended key usage emailProtection only
  std::string serverKey;
  std::string serverCert;  // issued by caCert for 127.0.0.1 and localhost, serverAuth
  std::string rogueServerKey;
  std::string rogueServerCert;  // issued by rogueCaCert for the same names
};

}  // namespace qmtest
