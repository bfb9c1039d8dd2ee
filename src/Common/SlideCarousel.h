// The feature carousel of the install page: the slides of the skin package
// ("skin/anima/1.png", 2, ...) with their captions drawn on, side by side in
// one strip ("Merge", with a copy of slide 1 at the end so that the step from
// the last slide to the first keeps moving the same way), and the animated
// step from one slide to another: 25 frames cut from the strip, each made
// once under the name "%02d%02d" (transition code, frame) and kept.
//
// A frame does not hold the GUI thread: Transition() shows frame 1 at once
// and the window's timer kFrameTimerId shows the others, one per tick. Each
// frame becomes the background image of "image_play", so a repaint (after a
// minimise, say) shows the frame last reached, and the dots, which are
// children of "image_play", stay painted over it.
//
// The owner window keeps the slide timer and the dot selection; it forwards
// its timer ticks to OnTimer(), which takes kFrameTimerId and nothing else.
// The carousel must not outlive the window it was made over.
//
// Threads: GUI thread only (it works on the window's controls and images).
#pragma once

#include <cairo.h>

#include <optional>
#include <string>
#include <vector>

#include "uikit/core/FontTable.h"
#include "uikit/core/TextPainter.h"

namespace uikit {
class Control;
class WindowFrame;
}  // namespace uikit

class SlideCarousel {
 public:
  // The window timer that paces the frames of a transition. The owner's
  // own timers must use other ids (its slide timer is 2000).
  static constexpr unsigned kFrameTimerId = 2001;
  static constexpr int kFrameCount = 25;
  static constexpr int kSlideWidth = 650;
  static constexpr int kSlideHeight = 300;
  // Slides are looked for up to this number: frame names carry the
  // transition code in two digits.
  static constexpr int kMaxSlides = 9;

  // Over the main window: its "image_play", "anima_text_%d" and
  // "anima_text_extra_%d" controls and its image store.
  explicit SlideCarousel(uikit::WindowFrame& window);
  ~SlideCarousel();
  SlideCarousel(const SlideCarousel&) = delete;
  SlideCarousel& operator=(const SlideCarousel&) = delete;

  // After the install page is selected (the slide area is measured here).
  // Counts the slides, builds "Merge" and "FirstFrame" (captions in the
  // language's face, white for Software_id 10, else grey) and makes
  // "FirstFrame" the background of "image_play" (nothing when the skin
  // has no slide). Returns the slide count.
  int Start(int languageIndex, int softwareId);

  // Animates the step 10 * from + to (the owner passes its next slide index
  // and the index after the dot just selected) at `paceMs` per frame. Asked
  // while a transition is under way, it follows that one: the running move
  // goes on to its slide and the new one starts there one frame later, so
  // the picture never jumps (only the last such request counts). False when
  // nothing moves: fewer than two slides, a code without a movement, or
  // Start() not run.
  bool Transition(int from, int to, unsigned paceMs);

  // Ends a transition under way where it is (the owner stops its slide
  // timer, e.g. when the install road has ended).
  void Stop() { stop(); }

  // The owner's WM_TIMER handler calls this first; true when the tick was
  // the carousel's (kFrameTimerId), which then needs nothing else.
  bool OnTimer(unsigned timerId);

  int SlideCount() const { return slideCount_; }
  bool Animating() const { return code_ != 0 || chainFrom_ >= 0; }
  // The frame shown last (1..25), 0 before the first transition.
  int CurrentFrame() const { return frame_; }

  // Strip offsets of a transition code; none for a code that does not move.
  struct Offsets {
    int start = 0;
    int end = 0;
  };
  static std::optional<Offsets> OffsetsFor(int code, int slideCount, int width = kSlideWidth);
  // Left edge in the strip of frame 1..25 (the step is divided first, so
  // with a width of 650 every step is a whole 26 or 52 pixels).
  static int FrameOffset(const Offsets& offsets, int frame);
  static std::string FrameName(int code, int frame);
  // Caption face by language index, before the kit's face mapping.
  static std::string CaptionFace(int languageIndex);
  // The caption as drawn: only the first "{n}" breaks the line.
  static std::string CaptionText(std::string caption);
  static uikit::Color CaptionColor(int softwareId);
  // The caption's font (11 points, bold or regular) and text style.
  static uikit::FontSpec CaptionFont(int languageIndex, bool bold);
  static uikit::TextStyle CaptionStyle(int languageIndex, int softwareId, int font);

 private:
  void readCaptions();
  cairo_surface_t* buildStrip(int languageIndex, int softwareId);
  void drawCaption(cairo_t* cr, int slideIndex, int left, int languageIndex, int softwareId);
  // The frame image of the store, made on first use.
  cairo_surface_t* frameImage(cairo_surface_t* strip, int x, const std::string& name);
  void showFrame(int frame);
  void showImage(const std::string& name);
  void stop();

  uikit::WindowFrame& window_;
  uikit::Control* imagePlay_ = nullptr;
  uikit::FontTable fonts_;
  std::vector<std::string> captions_;
  std::vector<std::string> extras_;
  int slideCount_ = 0;
  bool started_ = false;
  int code_ = 0;  // transition under way, 0 when none
  // The move asked for during the one under way: its target and pace, and
  // the slide where it starts once the running one has ended.
  int pendingTo_ = -1;
  unsigned pendingPace_ = 0;
  int chainFrom_ = -1;
  Offsets offsets_;
  int frame_ = 0;
};
