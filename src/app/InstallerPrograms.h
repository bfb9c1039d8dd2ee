// What both installer programs (the window and the terminal one) share at
// their entry: the maker's web service client, and the paragraph of --help
// (and so of the manual pages) that says what the analytics send and how to
// stop them. Entry-point thread.
#pragma once

#include <string>

#include "config/CConfigure.h"

// The maker's web service through the service client library; the stand-in
// answers as an unreachable service when no object can be made.
ServiceClientPtr makeWebServiceClient();

// "Analytics: each run reports ..." up to the opt-out, with the settings
// folders of this brand; ends with a line break.
std::string analyticsHelpText();
