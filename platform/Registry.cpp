#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "brand/Brand.h"
#include "platform/Diagnostics.h"
#include "platform/Folders.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/TrustedPath.h"

namespace platform::registry {
namespace {

constexpr const char* kSz = "REG_SZ";
constexpr const char* kMultiSz = "REG_MULTI_SZ";

std::string hiveFolder(Root root) {
  std::string dir = setting(settings::kRegistryDir);
  if (dir.empty()) {
    if (root == Root::LocalMachine && runningAsRoot()) {
      dir = std::string("/var/lib/") + brand::kPrivateFolder + "/registry/";
    } else {
      const std::string state = userStateFolder();
      if (state.empty()) return {};
      dir = state + "registry/";
    }
  }
  if (dir.back() != '/') dir += '/';
  // The store holds what steers an install (a pending rename moves the
  // install folder): a folder another user owns or may change is not used.
  std::string reason;
  if (directoryExists(dir) && !isTrustedPath(dir, &reason)) {
    static std::mutex saidLock;
    static std::set<std::string> said;  // each folder once per process
    bool first = false;
    {
      const std::lock_guard<std::mutex> guard(saidLock);
      first = said.insert(dir).second;
    }
    if (first) diagnostic(" Registry store not used: " + reason);
    return {};
  }
  return dir;
}

// "\\SOFTWARE\\\\Foo\\" -> "SOFTWARE\\Foo"
std::string normalizeKey(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '/') c = '\\';
    // Drops a separator at the start or right after another one, so "a//b" and "a\b" become the
    // same key. A key of separators alone becomes empty.
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return toValidUtf8(out);
}

// XML text cannot carry most control characters, and a parser turns a carriage return into a
// newline, so values with either are stored as hex. Tab and newline survive as they are.
bool needsHex(std::string_view value) {
  for (unsigned char c : value) {
    if (c < 0x20 && c != '\t' && c != '\n') return true;
  }
  return false;
}

// Two lower-case digits per byte, high half first: a carriage return, 13, gives digits[0] and
// digits[13], "0d".
std::string toHex(std::string_view value) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : value) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string fromHex(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
  };
  std::string out;
  // A last digit without a partner is ignored, and a character that is no hex digit counts as 0,
  // so odd input still yields a value.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
  }
  return out;
}

// Expects an element without an "encoding" attribute, as the plain branch does not clear one;
// resetValue and new elements meet this.
void setText(tinyxml2::XMLElement* element, std::string_view value) {
  const std::string valid = toValidUtf8(value);
  if (needsHex(valid)) {
    element->SetAttribute("encoding", "hex");
    element->SetText(toHex(valid).c_str());
  } else {
    element->SetText(valid.c_str());
  }
}

std::string getText(const tinyxml2::XMLElement* element) {
  // GetText gives null for an element without text, which is how an empty value reads back.
  const char* text = element->GetText();
  std::string value = text ? text : "";
  const char* encoding = element->Attribute("encoding");
  if (encoding && std::string_view(encoding) == "hex") value = fromHex(value);
  return value;
}

// One hive loaded into memory.
class Hive {
 public:
  explicit Hive(Root root) : root_(root), path_(hiveFilePath(root)) {}

  const std::string& path() const { return path_; }

  // Loads the file; false when it exists but is damaged.
  bool load() {
    doc_.Clear();
    std::ifstream in(path_, std::ios::binary);
    // A hive that has not been written yet counts as empty, not as damaged.
    if (!in) {
      makeEmpty();
      return true;
    }
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    // Both ways out of load with a failed parse or a wrong root leave an empty hive, so the
    // methods below can use RootElement() without a null check.
    if (doc_.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || !doc_.RootElement() ||
        std::string_view(doc_.RootElement()->Name()) != "Hive") {
      makeEmpty();
      return false;
    }
    return true;
  }

  // Moves a damaged file out of the way; the caller holds the lock.
  void setAsideDamaged() {
    const std::string aside = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
                              std::to_string(static_cast<int>(getpid()));
    if (std::rename(path_.c_str(), aside.c_str()) == 0) {
      diagnostic(" Registry hive " + path_ + " was damaged; kept as " + aside + ", going on with an empty hive");
    } else {
      diagnostic(" Registry hive " + path_ + " is damaged and could not be moved aside");
    }
  }

  bool save() {
    std::string tmp = path_ + ".tmp." + std::to_string(getpid()) + "." + std::to_string(tmpCounter_++);
    tinyxml2::XMLPrinter printer;
    doc_.Print(&printer);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* data = printer.CStr();
    std::size_t left = static_cast<std::size_t>(printer.CStrSize() - 1);
    bool ok = true;
    while (left > 0) {
      const ssize_t n = ::write(fd, data, left);
      if (n <= 0) {
        ok = false;
        break;
      }
      data += n;
      left -= static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
      // The save has failed already; a temporary file left behind is harmless.
      (void)std::remove(tmp.c_str());
      return false;
    }
    return true;
  }

  // Finds only a key stored under exactly this path. With just "A\B" stored, "A" gives null here
  // though anyKeyAtOrBelow("A") is true.
  tinyxml2::XMLElement* findKey(std::string_view key) {
    const std::string wanted = normalizeKey(key);
    for (auto* k = doc_.RootElement()->FirstChildElement("Key"); k; k = k->NextSiblingElement("Key")) {
      const char* p = k->Attribute("path");
      if (p && iequalsAscii(p, wanted)) return k;
    }
    return nullptr;
  }

  bool anyKeyAtOrBelow(std::string_view key) {
    const std::string wanted = asciiLower(normalizeKey(key));
    // The empty path is the hive's root, which is there even with no keys stored.
    if (wanted.empty()) return true;
    for (auto* k = doc_.RootElement()->FirstChildElement("Key"); k; k = k->NextSiblingElement("Key")) {
      const char* p = k->Attribute("path");
      if (!p) continue;
      const std::string lowered = asciiLower(p);
      // The added separator keeps siblings apart: "software\foo" covers "software\foo\bar" but not
      // "software\foobar".
      if (lowered == wanted || lowered.rfind(wanted + "\\", 0) == 0) return true;
    }
    return false;
  }

  // Stores one element for the full path and none for its parents; those exist only by way of the
  // prefix test in anyKeyAtOrBelow.
  tinyxml2::XMLElement* ensureKey(std::string_view key) {
    if (auto* k = findKey(key)) return k;
    auto* k = doc_.RootElement()->InsertNewChildElement("Key");
    k->SetAttribute("path", normalizeKey(key).c_str());
    return k;
  }

  void removeKeysAtOrBelow(std::string_view key) {
    const std::string wanted = asciiLower(normalizeKey(key));
    auto* k = doc_.RootElement()->FirstChildElement("Key");
    while (k) {
      // Fetched first, because DeleteChild frees k and its sibling link with it.
      auto* next = k->NextSiblingElement("Key");
      const char* p = k->Attribute("path");
      const std::string lowered = p ? asciiLower(p) : std::string();
      if (p && (lowered == wanted || lowered.rfind(wanted + "\\", 0) == 0)) doc_.RootElement()->DeleteChild(k);
      k = next;
    }
  }

  static tinyxml2::XMLElement* findValue(tinyxml2::XMLElement* key, std::string_view name) {
    for (auto* v = key->FirstChildElement("Value"); v; v = v->NextSiblingElement("Value")) {
      const char* n = v->Attribute("name");
      if (n && iequalsAscii(n, name)) return v;
    }
    return nullptr;
  }

  // Returns the value bare, ready for new content. An existing one keeps its first spelling of the
  // name but loses its text, its String children and its "encoding"; a leftover "hex" would make
  // getText decode plain text.
  static tinyxml2::XMLElement* resetValue(tinyxml2::XMLElement* key, std::string_view name, const char* type) {
    tinyxml2::XMLElement* v = findValue(key, name);
    if (v) {
      v->DeleteChildren();
      v->DeleteAttribute("encoding");
    } else {
      v = key->InsertNewChildElement("Value");
      v->SetAttribute("name", toValidUtf8(name).c_str());
    }
    v->SetAttribute("type", type);
    return v;
  }

 private:
  void makeEmpty() {
    doc_.Clear();
    auto* root = doc_.NewElement("Hive");
    root->SetAttribute("name", root_ == Root::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER");
    doc_.InsertEndChild(root);
  }

  Root root_;
  std::string path_;
  // Entities are processed, so "&" and "<" in values round-trip, and runs of spaces inside a text
  // are not collapsed.
  tinyxml2::XMLDocument doc_{true, tinyxml2::PRESERVE_WHITESPACE};
  static inline std::atomic<unsigned> tmpCounter_{0};
};

// Holds the hive's exclusive lock for its lifetime.
class HiveLock {
 public:
  // Locks a file beside the hive, since save replaces the hive file itself and a lock on the old
  // one would not stop a process that opens the new one. Each object opens its own descriptor, so
  // threads of one process exclude each other as well.
  explicit HiveLock(const std::string& hivePath) {
    const auto slash = hivePath.rfind('/');
    createDirectories(hivePath.substr(0, slash), 0700);
    fd_ = ::open((hivePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      // A signal can interrupt the wait for the lock; it is then taken up again.
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~HiveLock() {
    // Closing the descriptor releases the lock; the lock file stays for the next user.
    if (fd_ >= 0) ::close(fd_);
  }
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Runs a change under the lock and saves it when the change says so.
template <typename Change>
bool modify(Root root, Change change) {
  Hive hive(root);
  if (hive.path().empty()) return false;
  HiveLock lock(hive.path());
  if (!lock.held()) return false;
  if (!hive.load()) hive.setAsideDamaged();
  if (!change(hive)) return false;
  return hive.save();
}

// Loads for reading; a damaged file is set aside under the lock.
template <typename Read>
auto inspect(Root root, Read read) {
  Hive hive(root);
  if (!hive.load()) {
    HiveLock lock(hive.path());
    // Looks again under the lock: another process may have moved the bad file away or written a
    // good one since the first load, and that one must stay.
    if (!hive.load()) hive.setAsideDamaged();
  }
  return read(hive);
}

}  // namespace

std::string hiveFilePath(Root root) {
  const std::string folder = hiveFolder(root);
  if (folder.empty()) return {};
  return folder + (root == Root::LocalMachine ? "HKEY_LOCAL_MACHINE.xml" : "HKEY_CURRENT_USER.xml");
}

std::optional<std::string> readString(Root root, std::string_view key, std::string_view name) {
  return inspect(root, [&](Hive& hive) -> std::optional<std::string> {
    auto* k = hive.findKey(key);
    if (!k) return std::nullopt;
    auto* v = Hive::findValue(k, name);
    // A value of another type reads as absent, so a multi-string is not returned as text.
    if (!v || std::string_view(v->Attribute("type") ? v->Attribute("type") : "") != kSz) return std::nullopt;
    return getText(v);
  });
}

bool writeString(Root root, std::string_view key, std::string_view name, std::string_view value) {
  return modify(root, [&](Hive& hive) {
    setText(Hive::resetValue(hive.ensureKey(key), name, kSz), value);
    return true;
  });
}

std::optional<std::vector<std::string>> readMultiString(Root root, std::string_view key, std::string_view name) {
  return inspect(root, [&](Hive& hive) -> std::optional<std::vector<std::string>> {
    auto* k = hive.findKey(key);
    if (!k) return std::nullopt;
    auto* v = Hive::findValue(k, name);
    if (!v || std::string_view(v->Attribute("type") ? v->Attribute("type") : "") != kMultiSz) return std::nullopt;
    std::vector<std::string> values;
    // A stored list without entries gives an empty vector, which differs from the nullopt of a
    // missing value.
    for (auto* s = v->FirstChildElement("String"); s; s = s->NextSiblingElement("String")) values.push_back(getText(s));
    return values;
  });
}

bool writeMultiString(Root root, std::string_view key, std::string_view name, const std::vector<std::string>& values) {
  return modify(root, [&](Hive& hive) {
    auto* v = Hive::resetValue(hive.ensureKey(key), name, kMultiSz);
    // Each String carries its own "encoding", so one entry in hex leaves the others readable.
    for (const std::string& s : values) setText(v->InsertNewChildElement("String"), s);
    return true;
  });
}

bool deleteValue(Root root, std::string_view key, std::string_view name) {
  return modify(root, [&](Hive& hive) {
    auto* k = hive.findKey(key);
    auto* v = k ? Hive::findValue(k, name) : nullptr;
    // Nothing to delete: false skips the save and leaves the file untouched.
    if (!v) return false;
    k->DeleteChild(v);
    return true;
  });
}

bool createKey(Root root, std::string_view key) {
  return modify(root, [&](Hive& hive) {
    hive.ensureKey(key);
    return true;
  });
}

bool keyExists(Root root, std::string_view key) {
  return inspect(root, [&](Hive& hive) { return hive.anyKeyAtOrBelow(key); });
}

bool deleteKey(Root root, std::string_view key) {
  return modify(root, [&](Hive& hive) {
    if (!hive.anyKeyAtOrBelow(key)) return false;
    hive.removeKeysAtOrBelow(key);
    return true;
  });
}

}  // namespace platform::registry
