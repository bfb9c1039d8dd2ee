#include "system/ProgramLaunch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "config/CConfigure.h"
#include "events/EventCatalogue.h"
#include "events/IEventSink.h"
#include "log/Log.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace FuntionImpl {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Keeps a joined path inside its folder: "../run" fails on the slash. A NUL would cut the path
// short once it is passed as a C string.
bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Any kind of entry counts, a folder or a dangling link included, since lstat does not follow
// links.
bool entryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// `folder` must end in "/", as names are appended directly. A folder that cannot be opened counts
// as having no subfolders.
std::vector<std::string> subfolders(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    struct stat st {};
    // lstat: a link to a folder is not a folder here, so a link loop or a
    // link out of the install folder is never walked.
    if (::lstat((folder + entry->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.emplace_back(name);
  }
  ::closedir(dir);
  // readdir promises no order; sorting makes the search pick the same match each time.
  std::sort(names.begin(), names.end());
  return names;
}

std::string search(const std::string& folder, std::string_view name, int depth) {
  if (depth >= kMaxSearchDepth) return {};
  for (const std::string& sub : subfolders(folder)) {
    std::string candidate = folder + sub + "/" + std::string(name);
    if (entryExists(candidate)) return candidate;
    std::string found = search(folder + sub + "/", name, depth + 1);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i == line.size()) return args;

  std::string program;
  // The program name has simpler rules than the arguments: a backslash is an ordinary character
  // and the next quote ends the name. Without a closing quote the rest of the line is the name; in
  // "\"a\"b" the b becomes the next argument.
  if (line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    program = line.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
    i = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && !isBlank(line[i])) program += line[i++];
  }
  args.push_back(std::move(program));

  for (;;) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::string arg;
    bool quoted = false;
    for (; i < line.size() && (quoted || !isBlank(line[i])); ++i) {
      // Only a backslash directly before a quote is special: the pair gives a plain quote and
      // leaves `quoted` alone. Other backslashes stay, so C:\dir is kept as written.
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
        arg += '"';
        ++i;
      } else if (line[i] == '"') {
        quoted = !quoted;
      } else {
        arg += line[i];
      }
    }
    // Also reached with an empty `arg`: a pair of quotes on its own is an empty argument.
    args.push_back(std::move(arg));
  }
  return args;
}

std::string WorkingFolderFor(std::string_view programPath) {
  const std::size_t slash = programPath.rfind('/');
  // "/opt/app/run" gives "/opt/app/"; a name without a slash gives an empty string.
  return slash == std::string_view::npos ? std::string() : std::string(programPath.substr(0, slash + 1));
}

int StartTargetMainExe(std::string_view commandLine, IEventSink& events) {
  std::vector<std::string> args = SplitCommandLine(commandLine);
  // Reported as it stands when the line names no program and no start is tried.
  int error = ENOENT;
  if (!args.empty() && !args.front().empty()) {
    platform::SpawnOptions options;
    options.workingFolder = WorkingFolderFor(args.front());
    options.newSession = true;
    const std::string program = args.front();
    if (std::optional<platform::ChildProcess> child = platform::ChildProcess::start(program, args, options, &error)) {
      child->detach();
      return 0;
    }
  }
  QMLOG << "CreateProcess failed (" << error << ")";
  events.SendEvent(events::kStartWindowError.category, events::kStartWindowError.action, std::to_string(error));
  return -1;
}

std::string productProgramPath(std::string_view installFolder, const CConfigure& config) {
  std::string folder(platform::trimBlanks(installFolder));
  if (folder.empty() || folder.back() != '/') folder += '/';
  if (config.LoadState != CConfigure::kLoaded) return {};
  // The name comes from the maker's service; it must stay a file name.
  if (!isPlainFileName(config.Process_name)) return {};
  if (entryExists(folder + config.Process_name)) return folder + config.Process_name;
  return findFileInSubfolders(folder, config.Process_name);
}

std::string findFileInSubfolders(std::string_view folder, std::string_view name) {
  // Checked here as well, because search() joins the name to paths unchecked and this function can
  // be called directly.
  if (!isPlainFileName(name)) return {};
  std::string start(folder);
  if (start.empty() || start.back() != '/') start += '/';
  return search(start, name, 0);
}

}  // namespace FuntionImpl
