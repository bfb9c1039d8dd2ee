// qm-sign: signs a file with the embedded signature the installer checks,
// or verifies one. See README.md.
#include <cstdio>
#include <string>

#include "platform/CommandLine.h"
#include "platform/EmbeddedSignature.h"
#include "platform/Settings.h"

namespace {

using platform::EmbeddedSignature;

// The switch has no default, so a compiler can warn when a new status lacks a text; the return
// after it covers values outside the enumeration.
const char* statusName(EmbeddedSignature::Status s) {
  switch (s) {
    case EmbeddedSignature::Status::Verified:
      return "verified";
    case EmbeddedSignature::Status::NotSigned:
      return "not signed";
    case EmbeddedSignature::Status::Unreadable:
      return "unreadable";
    case EmbeddedSignature::Status::Malformed:
      return "malformed signature";
    case EmbeddedSignature::Status::ContentMismatch:
      return "content does not match the signature";
    case EmbeddedSignature::Status::NotTrusted:
      return "not trusted";
    case EmbeddedSignature::Status::Disallowed:
      return "disallowed";
  }
  return "unknown";
}

int signOrVerify(int argc, char** argv) {
  CLI::App app("Signs a file with the embedded signature the installer checks, or verifies one.", "qm-sign");
  platform::cli::prepare(app,
                         "Without --ca or --deny, verify uses the installer's own trust store and deny list\n"
                         "(the settings signature_trust_store and signature_deny_list).\n"
                         "\n"
                         "Exit status:\n"
                         "  0    signed, or the signature is valid\n"
                         "  1    signing failed, or the file is not validly signed\n"
                         "  2    usage error");
  app.require_subcommand(1);
  std::string file;
  std::string key;
  std::string cert;
  std::string chain;
  std::string out;
  CLI::App* sign = app.add_subcommand("sign", "sign FILE (in place, or into --out)");
  sign->add_option("FILE", file, "the program to sign")->required();
  sign->add_option("--key", key, "the signer's private key (PEM)")->required()->type_name("KEY");
  sign->add_option("--cert", cert, "the signer's certificate (PEM)")->required()->type_name("CERT");
  sign->add_option("--chain", chain, "intermediate certificates to embed (PEM)")->type_name("CHAIN");
  sign->add_option("--out", out, "write the signed file here instead")->type_name("OUT");
  std::string ca;
  std::string deny;
  CLI::App* verify = app.add_subcommand("verify", "check the embedded signature of FILE");
  verify->add_option("FILE", file, "the program to check")->required();
  verify->add_option("--ca", ca, "trusted root certificates (PEM)")->type_name("CA");
  verify->add_option("--deny", deny, "certificates or keys that are refused")->type_name("DENY");
  if (const auto ended = platform::cli::parse(app, argc, argv)) return *ended;

  if (sign->parsed()) {
    const std::string target = out.empty() ? file : out;
    const std::string error = EmbeddedSignature::sign(file, target, key, cert, chain);
    if (!error.empty()) {
      (void)std::fprintf(stderr, "qm-sign: %s\n", error.c_str());  // the exit code tells it too
      return 1;
    }
    std::printf("signed: %s\n", target.c_str());
    return 0;
  }
  // Without either option the check is the installer's own, settings and all.
  const bool ownStores = !ca.empty() || !deny.empty();
  const EmbeddedSignature::Result result = [&] {
    if (!ownStores) return EmbeddedSignature::verify(file);
    return EmbeddedSignature::verify(file,
                                     ca.empty() ? platform::setting(platform::settings::kSignatureTrustStore) : ca,
                                     deny.empty() ? platform::setting(platform::settings::kSignatureDenyList) : deny);
  }();
  std::printf("%s: %s%s%s\n", file.c_str(), statusName(result.status), result.detail.empty() ? "" : " - ",
              result.detail.c_str());
  return result.status == EmbeddedSignature::Status::Verified ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return platform::cli::runGuarded("qm-sign", signOrVerify, argc, argv);
}
