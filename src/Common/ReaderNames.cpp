#include "ReaderNames.h"

#include <string>

#include "ControlNames.h"
#include "MainWindowRules.h"
#include "language/LanguageText.h"
#include "uikit/controls/Label.h"
#include "uikit/frame/WindowFrame.h"

namespace mainwnd {

void applyReaderNames(uikit::WindowFrame& window, int languageIndex) {
  auto text = [languageIndex](const char* item) {
    return language::LoadLanguageText("install_page", item, languageIndex);
  };
  if (auto* minimise = window.FindOptional(controls::kMinbtn)) minimise->setAccessibleName(text("access_minimise"));
  if (auto* close = window.FindOptional(controls::kClosebtn)) close->setAccessibleName(text("install_closebtn"));
  int dots = 0;
  while (window.FindOptional(std::string(controls::kSlideDotPrefix) + std::to_string(dots + 1))) ++dots;
  const std::string slide = text("access_slide");
  for (int k = 1; k <= dots; ++k)
    window.FindOptional(std::string(controls::kSlideDotPrefix) + std::to_string(k))
        ->setAccessibleName(slideName(slide, k, dots));
  auto* link = window.FindOptional<uikit::Label>(controls::kLicenseLink);
  if (auto* licence = window.FindOptional(controls::kLicenseText); licence && link && !link->links().empty())
    licence->setAccessibleName(link->links().front()->text());
}

}  // namespace mainwnd
