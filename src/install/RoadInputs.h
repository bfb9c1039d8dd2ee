// What one run of the install road needs to know from its front end, taken
// once when the run starts: the road never asks the window back, so the
// window can change under it without the run seeing half of a change.
#pragma once

#include <string>

struct RoadInputs {
  int languageIndex = 0;  // 0..15: the setup's language code and the message texts
  bool retry = false;     // the run started from "Try again": "Retry" labels, else "First"
  // The current language's "install_label": one printf-style number
  // conversion for the percentage, such as "%0.f%%".
  std::string installLabelTemplate = "%0.f%%";
  // The install folder the checks settled on (the product's folder name
  // appended), handed to the setup.
  std::string installFolder;
  // The text of the language's product-page label: the page opened after a
  // successful install; empty for none.
  std::string productPageUrl;
};
