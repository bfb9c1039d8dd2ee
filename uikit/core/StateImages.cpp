/*
 * Picks an image string for a control's state and draws it. chosen writes a strip slice as the
 * strip's string plus "#" and the slice number; draw recognises that form and cuts the slice out,
 * and passes other strings to the store as they are.
 */
#include "uikit/core/StateImages.h"

#include "uikit/core/AttrParse.h"
#include "uikit/core/ImageStore.h"

namespace uikit {
namespace {
const char* kNames[] = {"normalimage", "hotimage", "pushedimage", "disabledimage"};
}

bool StateImages::setAttribute(const std::string& n, std::string_view value) {
  if (n == "stateimage")
    strip_ = value;
  else if (n == "statecount")
    stripCount_ = std::max(1, attr::parseInt(value, 4));
  else if (n == "normalimage" || n == "hotimage" || n == "pushedimage" || n == "disabledimage" || n == "focusedimage" ||
           n == "selectedimage" || n == "selectedhotimage" || n == "selectedpushedimage" ||
           n == "selecteddisabledimage")
    images_[n] = value;
  else
    return false;
  return true;
}

bool StateImages::has(const std::string& n) const {
  auto it = images_.find(n);
  return it != images_.end() && !it->second.empty();
}

// The order is the state's own image, its strip slice, the normal image, slice 0. The strip serves
// only the empty prefix. With statecount 3, kDisabled (3) has no slice and takes the normal look;
// "selected" with kHot tries "selectedhotimage", then "selectedimage".
std::string StateImages::chosen(const std::string& prefix, State state) const {
  std::string own = prefix.empty() ? kNames[state] : prefix + (state == kNormal ? "image" : kNames[state]);
  if (has(own)) return images_.at(own);
  if (prefix.empty() && !strip_.empty() && state < stripCount_) return strip_ + "#" + std::to_string(state);
  std::string normal = prefix.empty() ? "normalimage" : prefix + "image";
  if (has(normal)) return images_.at(normal);
  if (prefix.empty() && !strip_.empty()) return strip_ + "#0";
  return {};
}

bool StateImages::draw(cairo_t* cr, ImageStore& store, const std::string& prefix, State state, const Rect& rc) const {
  std::string image = chosen(prefix, state);
  if (image.empty()) return false;
  auto hash = image.rfind('#');
  // The strip's text must precede the last "#", so another image string holding one is not taken
  // for a slice.
  if (!strip_.empty() && hash != std::string::npos && image.compare(0, hash, strip_) == 0) {
    // A slice of the strip: cut the image's width into equal parts.
    const int slice = attr::parseInt(std::string_view(image).substr(hash + 1));
    ImageSpec spec = ImageStore::parse(strip_);
    cairo_surface_t* img = store.get(spec.file, spec.mask);
    if (!img) return false;
    Rect whole = spec.hasSource ? spec.source
                                : Rect{0, 0, cairo_image_surface_get_width(img), cairo_image_surface_get_height(img)};
    // A width of 120 and 4 slices give 30 each, so slice 2 spans 60 to 90. setAttribute keeps
    // stripCount_ at 1 or more, so the division holds.
    const int w = whole.width() / stripCount_;
    Rect src{whole.left + w * slice, whole.top, whole.left + w * (slice + 1), whole.bottom};
    return store.draw(cr, spec, rc, &src);
  }
  return store.draw(cr, image, rc);
}

}  // namespace uikit
