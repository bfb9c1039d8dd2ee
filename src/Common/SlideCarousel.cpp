#include "SlideCarousel.h"

#include <algorithm>

#include "ControlNames.h"
#include "language/LanguageTable.h"
#include "platform/Text.h"
#include "uikit/core/Control.h"
#include "uikit/core/SkinPackage.h"
#include "uikit/frame/WindowFrame.h"

namespace {

// Where the captions go on a slide (the slides keep that band light).
constexpr uikit::Rect kCaptionBox{30, 40, SlideCarousel::kSlideWidth - 30, 140};
constexpr uikit::Rect kExtraBox{194, 40, 194 + 178, 40 + 65};
// 11 points at 96 dots per inch.
constexpr int kCaptionPixels = 15;
constexpr int kBoldFont = 0;
constexpr int kRegularFont = 1;

const cairo_user_data_key_t kStripKey{};

void releaseStrip(void* strip) {
  cairo_surface_destroy(static_cast<cairo_surface_t*>(strip));
}

std::string slideImageName(int n) {
  return "skin/anima/" + std::to_string(n) + ".png";
}

uikit::Rect shifted(const uikit::Rect& rc, int dx) {
  return {rc.left + dx, rc.top, rc.right + dx, rc.bottom};
}

}  // namespace

SlideCarousel::SlideCarousel(uikit::WindowFrame& window) : window_(window) {}

SlideCarousel::~SlideCarousel() {
  stop();
}

std::optional<SlideCarousel::Offsets> SlideCarousel::OffsetsFor(int code, int slideCount, int width) {
  const int w = width;
  switch (code) {
    case 1:
      return Offsets{2 * w, 3 * w};
    case 2:
      return Offsets{2 * w, w};
    case 10:
      return Offsets{0, 2 * w};
    case 12:
      return Offsets{0, w};
    case 20:
      return Offsets{w, 2 * w};
    case 21:
      return Offsets{w, slideCount == 2 ? 2 * w : 0};
    default:
      return std::nullopt;
  }
}

int SlideCarousel::FrameOffset(const Offsets& o, int frame) {
  if (o.end > o.start) return (o.end - o.start) / kFrameCount * frame + o.start;
  return o.start - (o.start - o.end) / kFrameCount * frame;
}

std::string SlideCarousel::FrameName(int code, int frame) {
  return platform::formatText("%02d%02d", code, frame);
}

std::string SlideCarousel::CaptionFace(int languageIndex) {
  switch (languageIndex) {
    case 1:
      return "Meiryo UI";
    case 11:
      return "batang";
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
      return "Times New Roman";
    default:
      return "Microsoft YaHei";
  }
}

std::string SlideCarousel::CaptionText(std::string caption) {
  const auto at = caption.find("{n}");
  if (at != std::string::npos) caption.replace(at, 3, "\n");
  return caption;
}

uikit::Color SlideCarousel::CaptionColor(int softwareId) {
  return softwareId == 10 ? 0xFFFFFFFFu : 0xFF4A4A4Au;
}

uikit::FontSpec SlideCarousel::CaptionFont(int languageIndex, bool bold) {
  uikit::FontSpec spec;
  spec.face = CaptionFace(languageIndex);
  spec.size = kCaptionPixels;
  spec.bold = bold;
  return spec;
}

uikit::TextStyle SlideCarousel::CaptionStyle(int languageIndex, int softwareId, int font) {
  uikit::TextStyle style;
  style.font = font;
  style.color = CaptionColor(softwareId);
  style.align = 1;
  style.valign = font == kBoldFont ? 0 : 1;
  style.wrap = true;
  style.language = std::string(language::at(languageIndex).fontLanguage);
  return style;
}

int SlideCarousel::Start(int languageIndex, int softwareId) {
  stop();
  window_.core().layoutIfNeeded();
  imagePlay_ = window_.Find(controls::kImagePlay);
  fonts_.add(kBoldFont, CaptionFont(languageIndex, true), true);
  fonts_.add(kRegularFont, CaptionFont(languageIndex, false), false);
  readCaptions();

  // Counted as the main window counts them: up to the first missing number
  // (looked up in the package first, so the end of the slides is no error).
  slideCount_ = 0;
  const uikit::SkinPackage* package = window_.core().package();
  while (slideCount_ < kMaxSlides && package && package->contains(slideImageName(slideCount_ + 1)) &&
         window_.GetImage(slideImageName(slideCount_ + 1))) {
    ++slideCount_;
  }

  // A second install attempt finds the strip of the first in the store,
  // which keeps the first image of a name; building it again would be lost.
  if (!window_.core().images().hasAdded("Merge")) {
    cairo_surface_t* strip = buildStrip(languageIndex, softwareId);
    window_.AddImage("Merge", strip);
    if (slideCount_ > 0) frameImage(strip, 0, "FirstFrame");
    cairo_surface_destroy(strip);
  }
  started_ = true;
  if (slideCount_ > 0 && window_.core().images().hasAdded("FirstFrame")) {
    showImage("FirstFrame");
  } else if (imagePlay_) {
    imagePlay_->setBkImage({});  // no slide: an empty slide area
  }
  return slideCount_;
}

void SlideCarousel::readCaptions() {
  captions_.clear();
  extras_.clear();
  for (int i = 1; i <= kMaxSlides + 1; ++i) {
    uikit::Control* caption = window_.FindOptional(std::string(controls::kCaptionPrefix) + std::to_string(i));
    uikit::Control* extra = window_.FindOptional(std::string(controls::kCaptionExtraPrefix) + std::to_string(i));
    if (!caption && !extra) break;
    captions_.push_back(caption ? caption->text() : std::string());
    extras_.push_back(extra ? extra->text() : std::string());
  }
}

cairo_surface_t* SlideCarousel::buildStrip(int languageIndex, int softwareId) {
  const int w = kSlideWidth;
  const int h = kSlideHeight;
  cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (slideCount_ + 1) * w, h);
  cairo_t* cr = cairo_create(strip);
  // The copy of slide 1 closes the loop: at 2W after two slides, else at 3W
  // (a fourth slide, which the codes cannot reach, paints over it).
  const int copyAt = slideCount_ == 2 ? 2 * w : 3 * w;
  for (int n = 1; n <= slideCount_; ++n) {
    cairo_surface_t* slide = window_.GetImage(slideImageName(n));
    if (!slide) break;
    std::vector<int> places{(n - 1) * w};
    if (n == 1 && copyAt + w <= (slideCount_ + 1) * w) places.push_back(copyAt);
    const double sx = static_cast<double>(w) / std::max(1, cairo_image_surface_get_width(slide));
    const double sy = static_cast<double>(h) / std::max(1, cairo_image_surface_get_height(slide));
    for (int left : places) {
      cairo_save(cr);
      cairo_rectangle(cr, left, 0, w, h);
      cairo_clip(cr);
      cairo_translate(cr, left, 0);
      cairo_scale(cr, sx, sy);
      cairo_set_source_surface(cr, slide, 0, 0);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
      cairo_restore(cr);
      drawCaption(cr, n - 1, left, languageIndex, softwareId);
    }
  }
  cairo_destroy(cr);
  cairo_surface_flush(strip);
  return strip;
}

void SlideCarousel::drawCaption(cairo_t* cr, int k, int left, int languageIndex, int softwareId) {
  const auto k_ = static_cast<std::size_t>(k);
  if (k_ < captions_.size() && !captions_[k_].empty()) {
    uikit::TextPainter::draw(cr, fonts_, CaptionText(captions_[k_]), CaptionStyle(languageIndex, softwareId, kBoldFont),
                             shifted(kCaptionBox, left));
  }
  if (k_ < extras_.size() && !extras_[k_].empty()) {
    uikit::TextPainter::draw(cr, fonts_, extras_[k_], CaptionStyle(languageIndex, softwareId, kRegularFont),
                             shifted(kExtraBox, left));
  }
}

cairo_surface_t* SlideCarousel::frameImage(cairo_surface_t* strip, int x, const std::string& name) {
  if (window_.core().images().hasAdded(name)) return window_.GetImage(name);
  const int w = kSlideWidth;
  const int h = kSlideHeight;
  const int stripWidth = cairo_image_surface_get_width(strip);
  cairo_surface_t* frame = nullptr;
  if (x >= 0 && x + w <= stripWidth && cairo_image_surface_get_height(strip) >= h) {
    // Inside the strip a frame is a window onto its pixels: 150 copies of
    // 650 x 300 would hold over 100 MiB for pictures the strip already has.
    unsigned char* data = cairo_image_surface_get_data(strip) + static_cast<std::size_t>(x) * 4;
    frame = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h, cairo_image_surface_get_stride(strip));
    cairo_surface_set_user_data(frame, &kStripKey, cairo_surface_reference(strip), releaseStrip);
  } else {
    // A skin with fewer slides than the code expects: what lies beyond the
    // strip is empty, never read.
    frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    const int from = std::clamp(x, 0, stripWidth);
    const int to = std::clamp(x + w, 0, stripWidth);
    if (to > from) {
      cairo_t* cr = cairo_create(frame);
      cairo_rectangle(cr, from - x, 0, to - from, h);
      cairo_clip(cr);
      cairo_set_source_surface(cr, strip, -x, 0);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
      cairo_destroy(cr);
    }
  }
  window_.AddImage(name, frame);
  cairo_surface_destroy(frame);
  return window_.GetImage(name);
}

bool SlideCarousel::Transition(int from, int to, unsigned paceMs) {
  if (!started_ || slideCount_ < 2) return false;
  if (code_ != 0 || chainFrom_ >= 0) {
    pendingTo_ = to;
    pendingPace_ = paceMs;
    return true;
  }
  const int code = 10 * from + to;
  const auto offsets = OffsetsFor(code, slideCount_);
  if (!offsets || !window_.core().images().hasAdded("Merge")) return false;
  stop();
  code_ = code;
  offsets_ = *offsets;
  showFrame(1);
  window_.SetTimer(kFrameTimerId, std::max(1u, paceMs));
  return true;
}

bool SlideCarousel::OnTimer(unsigned timerId) {
  if (timerId != kFrameTimerId) return false;
  if (chainFrom_ >= 0) {
    // The move asked for meanwhile, from the slide just reached.
    const int from = chainFrom_, to = pendingTo_;
    const unsigned pace = pendingPace_;
    chainFrom_ = pendingTo_ = -1;
    window_.KillTimer(kFrameTimerId);
    Transition(from, to, pace);
    return true;
  }
  if (code_ == 0) {
    window_.KillTimer(kFrameTimerId);
    return true;
  }
  showFrame(frame_ + 1);
  if (frame_ >= kFrameCount) {
    if (pendingTo_ >= 0) {
      chainFrom_ = code_ % 10;
      code_ = 0;  // the timer goes on to the next tick
    } else {
      stop();
    }
  }
  return true;
}

void SlideCarousel::showFrame(int frame) {
  frame_ = frame;
  const std::string name = FrameName(code_, frame);
  if (!frameImage(window_.GetImage("Merge"), FrameOffset(offsets_, frame), name)) return;
  showImage(name);
}

void SlideCarousel::showImage(const std::string& name) {
  if (!imagePlay_) return;
  // Shown at its own size from the top left: stretching 650 x 300 onto the
  // slightly smaller control would blur every frame. A control not laid out
  // yet (its page hidden) takes the whole slide, stretched, until the next
  // frame.
  const uikit::Rect& rc = imagePlay_->rect();
  const int w = rc.empty() ? kSlideWidth : std::min(rc.width(), kSlideWidth);
  const int h = rc.empty() ? kSlideHeight : std::min(rc.height(), kSlideHeight);
  imagePlay_->setBkImage("file='" + name + "' source='0,0," + std::to_string(w) + "," + std::to_string(h) + "'");
}

void SlideCarousel::stop() {
  if (code_ != 0 || chainFrom_ >= 0) window_.KillTimer(kFrameTimerId);
  code_ = 0;
  chainFrom_ = pendingTo_ = -1;
}
