// qm-downloader-cli: the installer without a window. For now it runs the
// start-up: it loads the product configuration (service first, then the
// built-in configuration labels), opens the product's log and writes the
// start-up lines and the configuration dump.
#include <cstdio>
#include <cstring>
#include <string>

#include "config/LoadProductConfiguration.h"
#include "config/ProductLog.h"
#include "log/Log.h"
#include "platform/Folders.h"
#include "system/SystemInfo.h"

namespace {

void printUsage() {
  std::puts(
      "usage: qm-downloader-cli [--quiet]\n"
      "  Loads the product configuration and writes the start-up log.\n"
      "  --quiet  write the log to its file only");
}

}  // namespace

int main(int argc, char** argv) {
  bool toStandardOutput = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quiet") == 0) {
      toStandardOutput = false;
    } else {
      printUsage();
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }

  const CMapLabelSource labels = builtinConfigurationLabels();
  const StartupLabels ids = readStartupLabels(labels);
  const auto config = loadProductConfiguration(labels, ids, makeUnreachableServiceClient);
  const std::string logPath = configureProductLog(*config, toStandardOutput);
  logStartupLines(*config, ids, FuntionImpl::GetFileVersionString(platform::ownProgramPath()));
  qm::log::flush();
  if (!logPath.empty()) std::printf("log: %s\n", logPath.c_str());
  return 0;
}
