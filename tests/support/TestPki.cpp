#include "TestPki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace qmtest {
namespace {

// Owns both OpenSSL objects through plain pointers and has no destructor. Copies share the same
// objects, so release() must run once per certificate, not once per copy.
struct Issued {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

// The context tells OpenSSL which certificates the value refers to: "hash" is computed from the
// subject's public key, "keyid" is taken from the issuer. The subject's key must therefore be set
// before this is called.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) throw std::runtime_error("extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

Issued make(const char* commonName, const Issued* issuer, bool ca, const char* extendedUsage,
            const char* altNames = nullptr) {
  static std::atomic<long> serial{1000};
  Issued out;
  out.key = EVP_EC_gen("P-256");
  out.cert = X509_new();
  X509_set_version(out.cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(out.cert), ++serial);
  X509_gmtime_adj(X509_getm_notBefore(out.cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(out.cert), 7L * 24 * 3600);
  X509_set_pubkey(out.cert, out.key);
  X509_NAME* name = X509_get_subject_name(out.cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Quillmarsh Tests"), -1,
                             -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509* issuerCert = issuer != nullptr ? issuer->cert : out.cert;
  X509_set_issuer_name(out.cert, X509_get_subject_name(issuerCert));
  addExtension(out.cert, issuerCert, NID_subject_key_identifier, "hash");
  if (ca) {
    addExtension(out.cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(out.cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    addExtension(out.cert, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(out.cert, issuerCert, NID_key_usage, "critical,digitalSignature");
    addExtension(out.cert, issuerCert, NID_ext_key_usage, extendedUsage);
    addExtension(out.cert, issuerCert, NID_authority_key_identifier, "keyid");
    if (altNames != nullptr) addExtension(out.cert, issuerCert, NID_subject_alt_name, altNames);
  }
  if (X509_sign(out.cert, issuer != nullptr ? issuer->key : out.key, EVP_sha256()) <= 0) {
    throw std::runtime_error("X509_sign");
  }
  return out;
}

// One PEM file; a test PKI that did not reach the disk fails the test here,
// not later as a certificate nobody can read.
template <typename Write>
void writePem(const std::string& path, Write write) {
  std::FILE* f = std::fopen(path.c_str(), "we");
  if (f == nullptr) throw std::runtime_error("cannot create " + path);
  const bool written = write(f) == 1;
  if (std::fclose(f) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

std::string save(const std::string& folder, const std::string& name, const Issued& issued, bool withKey,
                 std::string* keyPath) {
  std::string certPath = folder + name + ".pem";
  writePem(certPath, [&](std::FILE* f) { return PEM_write_X509(f, issued.cert); });
  if (withKey) {
    *keyPath = folder + name + ".key";
    writePem(*keyPath,
             [&](std::FILE* f) { return PEM_write_PrivateKey(f, issued.key, nullptr, nullptr, 0, nullptr, nullptr); });
  }
  return certPath;
}

void release(Issued& i) {
  X509_free(i.cert);
  EVP_PKEY_free(i.key);
}

}  // namespace

TestPki::TestPki(const std::string& folder) {
  Issued ca = make("Quillmarsh Test CA", nullptr, true, nullptr);
  Issued signer = make("Quillmarsh Test Signer", &ca, false, "codeSigning");
  Issued email = make("Quillmarsh Test Mail", &ca, false, "emailProtection");
  Issued rogueCa = make("Rogue CA", nullptr, true, nullptr);
  Issued rogue = make("Rogue Signer", &rogueCa, false, "codeSigning");
  constexpr const char* kLoopbackNames = "IP:127.0.0.1,DNS:localhost";
  Issued server = make("127.0.0.1", &ca, false, "serverAuth", kLoopbackNames);
  Issued rogueServer = make("127.0.0.1", &rogueCa, false, "serverAuth", kLoopbackNames);
  caCert = save(folder, "ca", ca, false, nullptr);
  signerCert = save(folder, "signer", signer, true, &signerKey);
  emailSignerCert = save(folder, "email", email, true, &emailSignerKey);
  rogueCaCert = save(folder, "rogue-ca", rogueCa, false, nullptr);
  rogueSignerCert = save(folder, "rogue", rogue, true, &rogueSignerKey);
  serverCert = save(folder, "server", server, true, &serverKey);
  rogueServerCert = save(folder, "rogue-server", rogueServer, true, &rogueServerKey);
  for (Issued* i : {&ca, &signer, &email, &rogueCa, &rogue, &server, &rogueServer}) release(*i);
}

}  // namespace qmtest
