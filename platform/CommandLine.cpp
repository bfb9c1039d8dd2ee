#include "platform/CommandLine.h"

#include <cstdio>

#include "platform/FileVersion.h"
#include "platform/Folders.h"

namespace platform::cli {

std::string versionLine(const std::string& programName) {
  std::string version = "unknown";
  if (const auto v = readFileVersion(ownProgramPath())) {
    version = std::to_string((*v)[0]) + "." + std::to_string((*v)[1]) + "." + std::to_string((*v)[2]) + "." +
              std::to_string((*v)[3]);
  }
  return programName + " " + version;
}

void prepare(CLI::App& app, const std::string& footer) {
  app.set_version_flag("--version", versionLine(app.get_name()), "print the program's name and version, then end");
  app.set_help_flag("-h,--help", "print this help, then end");
  if (!footer.empty()) app.footer(footer);
  // Help in the shape help2man reads: options first, then the footer.
  app.get_formatter()->column_width(30);
}

std::optional<int> parse(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::fputs((app.version() + "\n").c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", app.get_name().c_str(), e.what(),
                 app.get_name().c_str());
    return kUsageExit;
  }
  return std::nullopt;
}

}  // namespace platform::cli
