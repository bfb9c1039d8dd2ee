// The log of one product download: once the configuration is loaded, the
// log file goes into the product's download folder, named after its setup
// file, and the first lines say which program and configuration this is.
#pragma once

#include <string>

#include "config/CConfigure.h"
#include "config/LoadProductConfiguration.h"

// Points the log at "<temp>/<folder>/<setup>.log" (creating the folder) and
// returns that path; empty (and the log left with the library's defaults,
// the lines held until now written there) when there is no temporary
// folder.
std::string configureProductLog(const CConfigure& config, bool toStandardOutput = true);

// " Downloader version: ", " Screen: " (when the front end has a screen:
// "w*h, scale"), then " Request For Product Config -- ..." and the
// configuration dump.
void logStartupLines(const CConfigure& config, const StartupLabels& ids, const std::string& programVersion,
                     const std::string& screenLine = {});
