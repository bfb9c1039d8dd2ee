#include "install/RoadText.h"

#include <ctime>

#include "platform/Text.h"

namespace road {

std::string durationLabel(std::uint32_t seconds) {
  const std::uint32_t tens = seconds / 10;
  const std::uint32_t units = seconds % 10;
  if (tens == 0 && units == 0) return platform::formatText("%ds", static_cast<int>(tens));
  if (units != 0) return platform::formatText("[%u~%us]", 10 * tens + 1, 10 * tens + 10);
  return platform::formatText("[%u~%us]", 10 * tens - 9, 10 * tens);
}

std::vector<std::string> setupArguments(std::string_view installFolder, std::string_view languageCode,
                                        std::string_view logPath) {
  std::vector<std::string> args = {"/VERYSILENT", "/SP-", "/NORESTART"};
  args.push_back("/DIR=" + std::string(installFolder) + "/");
  args.push_back("/LANG=" + std::string(languageCode));
  if (!logPath.empty()) args.push_back("/LOG=" + std::string(logPath));
  return args;
}

// The quotes exist only in this text; setupArguments() leaves them out because there each element
// is already one argument.
std::string setupCommandLineText(std::string_view installFolder, std::string_view languageCode,
                                 std::string_view logPath) {
  std::string line = " /VERYSILENT /SP- /NORESTART /DIR=\"";
  line += installFolder;
  line += "/\" /LANG=";
  line += languageCode;
  if (!logPath.empty()) {
    line += " /LOG=\"";
    line += logPath;
    line += "\"";
  }
  if (line.size() > 1023) line.resize(1023);
  return line;
}

std::string setupLogName(std::string_view softwareName) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string stamp = platform::formatText("%.4d%.2d%.2d%.2d%.2d%.2d", local.tm_year + 1900, local.tm_mon + 1,
                                                 local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return std::string(softwareName) + "_Setup_" + stamp + ".log";
}

bool reuseEarlierDownload(const std::string* markerLine, std::string_view version, std::string_view md5,
                          std::string_view md5Extra) {
  if (markerLine == nullptr) return false;
  const std::string_view line = std::string_view(*markerLine).substr(0, 259);
  const std::size_t split = line.find("###");
  if (split == std::string_view::npos) return false;
  if (line.substr(0, split) != version) return false;
  // Only the marker's digest is lower-cased, so callers must pass both expected digests in lower
  // case.
  const std::string digest = platform::asciiLower(line.substr(split + 3));
  return digest == md5 || digest == md5Extra;
}

// Feed back the value returned last. From 9 on, a tenth of the remaining gap is added: 9, 9.1,
// 9.19.
float setupWaitStep(float previous) {
  return previous < 9 ? previous + 1 : previous + (10 - previous) / 10;
}

std::string formatLabel(std::string_view labelTemplate, double value) {
  // Only a template with exactly one floating conversion is used as a
  // format: the text comes from a language file.
  int conversions = 0;
  bool floating = false;
  for (std::size_t i = 0; i < labelTemplate.size(); ++i) {
    if (labelTemplate[i] != '%') continue;
    if (i + 1 < labelTemplate.size() && labelTemplate[i + 1] == '%') {
      ++i;
      continue;
    }
    ++conversions;
    std::size_t j = i + 1;
    while (j < labelTemplate.size() && j - i <= 4 &&
           (labelTemplate[j] == '.' || (labelTemplate[j] >= '0' && labelTemplate[j] <= '9'))) {
      ++j;
    }
    floating =
        j < labelTemplate.size() && (labelTemplate[j] == 'f' || labelTemplate[j] == 'g' || labelTemplate[j] == 'e');
    i = j;
  }
  if (conversions == 1 && floating) return platform::formatText(std::string(labelTemplate).c_str(), value);
  return platform::formatText("%.0f%%", value);
}

}  // namespace road
