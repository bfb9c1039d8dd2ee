// The configuration labels of the skin's "configure/configure.xml": the
// invisible labels the main layout includes, each named after a field of the
// configuration record. The window finds them among its own controls; the
// terminal installer reads the same file from the same linked package with
// this parser. Pure functions; any thread.
#pragma once

#include <string_view>

#include "config/ILabelSource.h"

// The skin file that holds them, inside the package.
inline constexpr std::string_view kConfigurationLabelsFile = "configure/configure.xml";
// The layout that holds them in that file and, once included, in the window.
inline constexpr std::string_view kConfigurationLabelsLayout = "Product_config";

// Every element of the file with a name and a text attribute, by name (the
// first wins, as a by-name look-up in the window finds the first); text
// that is not valid UTF-8 is mended. An unreadable file gives no labels.
CMapLabelSource parseConfigurationLabels(std::string_view xml);
