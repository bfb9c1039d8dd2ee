// qm_settings_doc --markdown | --man
//
// Writes what users read about the settings from the one list of them
// (platform/SettingKeys.h), so the two never disagree: --markdown is
// docs/settings.md (a test checks the committed copy is current), --man the
// ENVIRONMENT and FILES sections help2man adds to the programs' manual
// pages. A build tool; never installed.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "brand/Brand.h"
#include "platform/SettingKeys.h"

namespace {

namespace keys = platform::settings;

std::string environmentName(std::string_view key) {
  std::string name = "QM_";
  for (char c : key)
    name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : (c == '.' || c == '-') ? '_' : c;
  return name;
}

const char* typeName(keys::Type type) {
  switch (type) {
    case keys::Type::Text:
      return "text";
    case keys::Type::Path:
      return "path";
    case keys::Type::Milliseconds:
      return "milliseconds";
    case keys::Type::Flag:
      return "flag";
  }
  return "";
}

bool testOnly(const keys::Key& key) {
  return key.name.rfind("test_", 0) == 0;
}

std::string folder(std::string_view pattern) {
  std::string text(pattern);
  for (auto at = text.find("@F@"); at != std::string::npos; at = text.find("@F@", at))
    text.replace(at, 3, brand::kPrivateFolder);
  return text;
}

// A table cell: a "|" would end it early.
std::string cell(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

void markdown() {
  std::printf(
      "# Settings\n\n"
      "<!-- Written by qm_settings_doc --markdown from platform/SettingKeys.h; do not edit. After changing\n"
      "     that list: build/tools/settingsdoc/qm_settings_doc --markdown > docs/settings.md -->\n\n");
  std::printf("%s",
              folder("Every setting the programs read. A value comes, first match wins, from an override in the\n"
                     "process, the environment variable named beside it, the file named by `QM_SETTINGS_FILE` (else\n"
                     "`~/.config/@F@/settings.conf`, then `/etc/@F@/settings.conf`; lines `key = value`), or the\n"
                     "built-in default. Millisecond values are a whole number from 1 to a day; anything else gives\n"
                     "the default. `DO_NOT_TRACK` set to anything but empty or `0` acts as `do_not_track`.\n\n")
                  .c_str());
  for (const bool tests : {false, true}) {
    std::printf(tests ? "\n## For tests only\n\nEach shortens a designed wait; a product never sets them.\n\n"
                      : "| Setting | Environment | Type | Built-in default | Meaning |\n|---|---|---|---|---|\n");
    if (tests) std::printf("| Setting | Environment | Type | Built-in default | Meaning |\n|---|---|---|---|---|\n");
    for (const keys::Key& key : keys::all()) {
      if (testOnly(key) != tests) continue;
      const std::string builtin = key.builtin.empty() ? "(none)" : "`" + cell(key.builtin) + "`";
      std::printf("| `%.*s` | `%s` | %s | %s | %s |\n", static_cast<int>(key.name.size()), key.name.data(),
                  environmentName(key.name).c_str(), typeName(key.type), builtin.c_str(), cell(key.meaning).c_str());
    }
  }
}

// Text as roff reads it: a backslash and a hyphen escaped, no line starting
// with a control character.
std::string roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

void entry(const std::string& names, const std::string& text) {
  std::printf(".TP\n%s\n%s\n", names.c_str(), text.c_str());
}

void man() {
  std::printf("[ENVIRONMENT]\n");
  for (const keys::Key& key : keys::all()) {
    std::string text = roff(key.meaning);
    if (!key.builtin.empty()) text += " (default: " + roff(key.builtin) + ")";
    if (testOnly(key)) text += "; for tests only";
    text += ".";
    entry(".B " + environmentName(key.name), text);
  }
  entry(".B DO_NOT_TRACK",
        "anything but empty or 0 keeps every report on the machine, as the setting do_not_track does.");
  entry(".B QM_SETTINGS_FILE",
        roff(folder("the settings file to read instead of ~/.config/@F@/settings.conf and /etc/@F@/settings.conf.")));
  entry(".BR http_proxy \", \" https_proxy \", \" all_proxy \", \" no_proxy",
        "the proxy of the transfers, as curl reads them; credentials in the address (http://user:password@host:port) "
        "are answered by Basic, Digest, NTLM or Negotiate, as the proxy asks.");
  entry(".BR CURL_CA_BUNDLE \", \" SSL_CERT_FILE \", \" SSL_CERT_DIR",
        "the certificate authorities https transfers trust when the setting tls_ca_file names none: CURL_CA_BUNDLE "
        "(a file), else SSL_CERT_FILE (a file) and SSL_CERT_DIR (a hashed folder), else the system's.");
  entry(".B TMPDIR",
        roff(folder("the temporary folder, when it is a private folder of the user; else ~/.cache/@F@/.")));
  entry(".BR LC_ALL \", \" LC_MESSAGES \", \" LANG",
        "the interface language at start-up, by the locale's language and country.");
  std::printf("[FILES]\n");
  entry(".I " + roff(folder("~/.config/@F@/settings.conf")),
        "the user's settings (lines key = value); they win over the system's.");
  entry(".I " + roff(folder("/etc/@F@/settings.conf")), "the system's settings.");
  entry(".I " + roff(folder("~/.cache/@F@/")),
        "the temporary folder: a folder per product with the download, its task\\-info file (.xml), its marker file "
        "(.db) "
        "and the log (.log). A completed and verified download is reused by the next run; a partial one is deleted.");
  entry(".I " + roff(folder("~/.local/state/@F@/registry/")), "the registry store of a user's run.");
  entry(".I " + roff(folder("/var/lib/@F@/registry/")),
        "the machine's registry store of a run as root; removed when the package is purged.");
  entry(".IR ~/.local/opt/ \", \" /opt/", "where the product goes by default (a user's run, a run as root).");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--markdown") == 0) {
    markdown();
  } else if (argc == 2 && std::strcmp(argv[1], "--man") == 0) {
    man();
  } else {
    (void)std::fprintf(stderr, "usage: qm_settings_doc --markdown | --man\n");  // the exit code tells it too
    return 2;
  }
  // The page goes into the documentation: one cut short by a full disk must fail the build.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    (void)std::fprintf(stderr, "qm_settings_doc: cannot write the page\n");
    return 1;
  }
  return 0;
}
