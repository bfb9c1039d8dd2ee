// Test helper: the configuration labels as the build staged them from the
// skin (the file the programs link in), for tests that run a session
// without a window. Tests that need other values change a copy.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "config/SkinLabels.h"

namespace qmtest {

inline CMapLabelSource stagedConfigurationLabels() {
  std::ifstream in(std::string(QM_STAGED_SKIN_DIR) + "/" + std::string(kConfigurationLabelsFile), std::ios::binary);
  return parseConfigurationLabels(std::string(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace qmtest
