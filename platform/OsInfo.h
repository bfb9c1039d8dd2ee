// What the installer reports about the operating system.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// PRETTY_NAME of os-release (/etc/os-release, else /usr/lib/os-release),
// else its NAME; empty when neither file can be read. The path can be given
// for tests.
std::string osDisplayName(std::string_view osReleasePath = {});

// True on a 64-bit operating system.
bool is64BitOs();

}  // namespace platform
