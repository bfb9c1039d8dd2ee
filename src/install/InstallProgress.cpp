/*
 * The bar drops the fraction, so 7.5 shows as 7; the label receives 7.5.
 */
#include "install/InstallProgress.h"

#include "install/IInstallView.h"
#include "install/RoadText.h"

void showInstallProgress(IInstallView& view, std::string_view labelTemplate, double value) {
  view.SetInstallProgress(static_cast<int>(value), road::formatLabel(labelTemplate, value));
}
