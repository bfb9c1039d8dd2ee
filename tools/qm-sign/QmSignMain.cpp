// qm-sign: signs a file with the embedded signature the installer checks,
// or verifies one. See README.md.
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "platform/EmbeddedSignature.h"
#include "platform/Settings.h"

namespace {

using platform::EmbeddedSignature;

int usage() {
  std::fputs(
      "usage: qm-sign sign FILE --key KEY --cert CERT [--chain CHAIN] [--out OUT]\n"
      "       qm-sign verify FILE [--ca CA] [--deny DENY]\n",
      stderr);
  return 2;
}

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string_view command = argv[1];
  const std::string file = argv[2];
  std::map<std::string, std::string> options;
  for (int i = 3; i < argc; i += 2) {
    const std::string_view key = argv[i];
    if (!key.starts_with("--") || i + 1 >= argc) return usage();
    options[std::string(key.substr(2))] = argv[i + 1];
  }
  auto option = [&](const std::string& name) {
    auto it = options.find(name);
    return it == options.end() ? std::string() : it->second;
  };

  if (command == "sign") {
    for (const auto& [k, v] : options) {
      if (k != "key" && k != "cert" && k != "chain" && k != "out") return usage();
    }
    if (option("key").empty() || option("cert").empty()) return usage();
    const std::string out = option("out").empty() ? file : option("out");
    const std::string error = EmbeddedSignature::sign(file, out, option("key"), option("cert"), option("chain"));
    if (!error.empty()) {
      std::fprintf(stderr, "qm-sign: %s\n", error.c_str());
      return 1;
    }
    std::printf("signed: %s\n", out.c_str());
    return 0;
  }
  if (command == "verify") {
    for (const auto& [k, v] : options) {
      if (k != "ca" && k != "deny") return usage();
    }
    // Without either option the check is the installer's own, settings and all.
    const bool ownStores = !option("ca").empty() || !option("deny").empty();
    const EmbeddedSignature::Result result = [&] {
      if (!ownStores) return EmbeddedSignature::verify(file);
      const std::string ca =
          option("ca").empty() ? platform::setting(platform::settings::kSignatureTrustStore)
                               : option("ca");
      const std::string deny = option("deny").empty() ? platform::setting(platform::settings::kSignatureDenyList) : option("deny");
      return EmbeddedSignature::verify(file, ca, deny);
    }();
    std::printf("%s: %s%s%s\n", file.c_str(), statusName(result.status), result.detail.empty() ? "" : " - ",
                result.detail.c_str());
    return result.status == EmbeddedSignature::Status::Verified ? 0 : 1;
  }
  return usage();
}
