// Whether a file or folder the programs rely on (a settings file, a trust
// store, a deny list, a CA bundle, the registry store's folder, the private
// temporary folder the setup is downloaded to and run from) may be believed:
// the place it leads to, links followed, and every folder above that place
// belong to the user running the program or to root, and no one else may
// write to any of them (a folder that others may write to counts only with
// its sticky bit, as /tmp, where nobody may replace what is not theirs). A
// root run that took a trust store from a file another user owns would
// install whatever that user signed.
//
// Threads: any; it only reads the file system.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// True when the path exists and may be believed; otherwise false, with
// what is wrong in `reason` when it is given.
bool isTrustedPath(std::string_view path, std::string* reason = nullptr);

}  // namespace platform
