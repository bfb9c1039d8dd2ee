// The system's text for an error number, as strerror gives it, from any
// thread: strerror may keep its text in one buffer for the whole process.
//
// Threads: any thread.
#pragma once

#include <string>

namespace platform {

std::string systemErrorText(int error);

}  // namespace platform
