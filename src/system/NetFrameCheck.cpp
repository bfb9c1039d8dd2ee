#include "system/NetFrameCheck.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "log/Log.h"
#include "platform/Text.h"
#include "system/SystemInfo.h"

namespace FuntionImpl {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { (void)std::fclose(f); }  // read only: nothing to lose
};

// UTF-16 units of the character a UTF-8 lead byte starts; continuation and
// invalid bytes count one unit each, as the validation turns them into one
// replacement character.
std::size_t unitsOfLead(unsigned char c) {
  return c >= 0xF0 && c <= 0xF4 ? 2 : 1;
}
bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// One read of at most kNetFrameLineUnits units, ending after a line end or
// at the limit; "\r\n" reads as "\n" (text mode). nullopt at the end.
bool readPiece(std::FILE* f, std::string& piece) {
  piece.clear();
  std::size_t units = 0;
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    const auto byte = static_cast<unsigned char>(c);
    if (!isContinuation(byte)) {
      const std::size_t need = unitsOfLead(byte);
      if (units + need > kNetFrameLineUnits) {
        (void)std::ungetc(c, f);  // one character back after a read is always taken
        break;
      }
      units += need;
    }
    if (byte == '\n') {
      if (!piece.empty() && piece.back() == '\r') piece.pop_back();
      piece += '\n';
      break;
    }
    piece += static_cast<char>(byte);
  }
  return !piece.empty() || c != EOF;
}

}  // namespace

std::string readRequiredNetVersion(std::string_view folder) {
  const std::string path = std::string(folder) + "/" + kNetFrameCheckFile;
  struct stat st {};
  // A pipe or device under this name would block or never end.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rbe"));
  if (!file) return {};

  std::string piece;
  bool first = true;
  bool inSettings = false;
  while (readPiece(file.get(), piece)) {
    if (first && piece.starts_with("\xEF\xBB\xBF")) piece.erase(0, 3);
    first = false;
    const std::string line = platform::toValidUtf8(piece);
    if (platform::utf16Length(line) < 3) continue;
    if (line.find("[Settings]") != std::string::npos) {
      inSettings = true;
    } else if (line.find("[Text]") != std::string::npos) {
      break;
    } else if (inSettings) {
      const std::size_t eq = line.find('=');
      if (eq != std::string::npos && eq > 0 && line.compare(0, eq, "NetFrameworkVersion") == 0) {
        return line.substr(eq + 1);
      }
    }
  }
  return {};
}

std::string readInstalledNetVersion() {
  return ReadRegistryString(platform::registry::Root::LocalMachine, kNetFrameworkKey, "Version");
}

FourPartVersion parseVersion(std::string_view text) {
  FourPartVersion version{0, 0, 0, 0};
  std::size_t index = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size() && index < version.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      version[index++] = static_cast<std::uint32_t>(platform::toInt32OrZero(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  return version;
}

bool WillShowNetFrameCheck(std::string_view installFolder) {
  const std::string required = readRequiredNetVersion(installFolder);
  if (required.empty()) return false;
  const std::string installed = readInstalledNetVersion();
  QMLOG << " LocalNetFrame: " << installed << ", NeedNetFrame: " << required;
  const FourPartVersion need = parseVersion(required);
  const FourPartVersion have = parseVersion(installed);
  for (std::size_t i = 0; i < need.size(); ++i) {
    if (have[i] != need[i]) return have[i] < need[i];
  }
  return false;
}

}  // namespace FuntionImpl
