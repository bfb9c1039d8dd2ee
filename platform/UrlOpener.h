// Opening a web address in the desktop's default browser. Only http and
// https addresses are opened, and only through a program started with an
// argument vector (xdg-open, else "gio open"), so an address can never be
// taken for a file, a command or an option.
//
// Setting "url_opener": the program to use instead (it gets the address as
// its only argument).
//
// Does not wait for the browser; any thread.
#pragma once

#include <string_view>

namespace platform {

// True when the text is an absolute http:// or https:// address with a host
// and without blanks or control characters.
bool isWebAddress(std::string_view url);

// True when an opener was started for a web address.
bool openWebAddress(std::string_view url);

}  // namespace platform
