#include "install/InstallProgress.h"

#include "install/IInstallView.h"
#include "install/RoadText.h"

void showInstallProgress(IInstallView& view, double value) {
  view.SetInstallProgress(static_cast<int>(value), road::formatLabel(view.InstallLabelTemplate(), value));
}
