// The names screen readers say for the main window's controls that the
// language file names rather than the layout: the title's icon buttons, the
// slide dots ("Slide 1 of 3") and the licence text (the words of its link).
// The layout names the rest (labelledby).
//
// Threads: GUI thread only.
#pragma once

namespace uikit {
class WindowFrame;
}

namespace mainwnd {

void applyReaderNames(uikit::WindowFrame& window, int languageIndex);

}  // namespace mainwnd
