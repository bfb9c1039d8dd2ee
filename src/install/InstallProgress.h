// The one way the install workflow moves the progress display: the bar at
// the value's integer part, the label from the run's template formatted
// with the value. Called on the thread that drives the view (the install
// thread).
#pragma once

#include <string_view>

class IInstallView;

void showInstallProgress(IInstallView& view, std::string_view labelTemplate, double value);
