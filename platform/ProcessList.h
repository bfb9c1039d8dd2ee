// The list of running processes, read from /proc: each process's executable
// file name from its "exe" link, else (when the link cannot be read, as for
// another user's process) the file name of its first argument. Kernel
// threads, which have neither, are left out.
//
// Thread-safe; any thread.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProcessEntry {
  pid_t pid = 0;
  std::string exeName;
};

// nullopt when /proc cannot be read at all.
std::optional<std::vector<ProcessEntry>> listProcesses();

// The executable name of one process, empty when it cannot be told.
std::string processExeName(pid_t pid);

}  // namespace platform
