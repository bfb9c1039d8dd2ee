#include "platform/CommandLine.h"

#include <cstdio>
#include <exception>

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
    // "tool sub --help" shows the subcommand's own options.
    const CLI::App* shown = &app;
    while (!shown->get_subcommands().empty()) shown = shown->get_subcommands().front();
    std::string help = shown->help();
    if (!help.empty() && help.back() != '\n') help += '\n';
    // Help and version go to whoever asked; a closed output leaves no one to tell.
    (void)std::fputs(help.c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    (void)std::fputs((app.version() + "\n").c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    // CLI11 checks for missing arguments before it looks at the ones it did
    // not know; the unknown one is the likelier mistake, so it is named.
    std::string reason = e.what();
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
      for (const std::string& extra : app.remaining(true)) {
        if (extra.rfind('-', 0) == 0) {
          reason = "The following argument was not expected: " + extra;
          break;
        }
      }
    }
    // The exit code tells the usage error even when standard error is gone.
    (void)std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", app.get_name().c_str(),
                       reason.c_str(), app.get_name().c_str());
    return kUsageExit;
  }
  return std::nullopt;
}

int runGuarded(const char* programName, int (*body)(int argc, char** argv), int argc, char** argv) {
  // Standard error is the only place left to tell; the exit code tells anyway.
  try {
    return body(argc, argv);
  } catch (const std::exception& e) {
    (void)std::fprintf(stderr, "%s: %s\n", programName, e.what());
  } catch (...) {
    (void)std::fprintf(stderr, "%s: ended by an unexpected error\n", programName);
  }
  return 1;
}

}  // namespace platform::cli
