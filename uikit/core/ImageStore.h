// A window's images: those the code added by name (the first image added under
// a name wins, later adds are ignored) and those loaded from the skin package
// on first use. Also draws image strings (LAYOUT.md "Image strings").
//
// Threads: GUI thread only. prefetch() starts a worker that reads and decodes
// into its own list; the GUI thread takes that list over only after joining
// the worker (the next get(), setPackage() or the destructor).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <cairo.h>

#include "uikit/core/Geometry.h"

namespace uikit {

class SkinPackage;

struct ImageSpec {
  std::string file;
  Rect source;        // empty: whole image
  Rect corner;
  Rect dest;          // empty: whole control
  Color mask = 0;
  int fade = 255;
  bool hasSource = false;
  bool hasDest = false;
};

class ImageStore {
 public:
  explicit ImageStore(std::shared_ptr<const SkinPackage> package);
  ~ImageStore();
  ImageStore(const ImageStore&) = delete;
  ImageStore& operator=(const ImageStore&) = delete;

  static ImageSpec parse(std::string_view imageString);

  // Takes its own reference. Returns false (and keeps the old one) when the
  // name is taken already.
  bool add(const std::string& name, cairo_surface_t* surface);
  bool hasAdded(const std::string& name) const { return added_.count(name) != 0; }
  // Store first, then the package. Borrowed pointer, null when missing
  // (logged once per name).
  cairo_surface_t* get(const std::string& name, Color mask = 0);
  // Decodes the images these image strings name on a worker thread, so that
  // a new window's images are ready by its first paint while the GUI thread
  // creates the host window. Images that cannot be read are left to get(),
  // which logs them as before.
  void prefetch(const std::vector<std::string>& imageStrings);
  // Draws `spec` into `rc`. `source` overrides its own source rectangle
  // (state slices). False when the image is missing.
  bool draw(cairo_t* cr, const ImageSpec& spec, const Rect& rc, const Rect* source = nullptr);
  bool draw(cairo_t* cr, std::string_view imageString, const Rect& rc);

  const SkinPackage* package() const { return package_.get(); }
  void setPackage(std::shared_ptr<const SkinPackage> package) {
    collectPrefetch();
    package_ = std::move(package);
    missing_.clear();
  }

 private:
  struct Decoded {
    std::string key;
    cairo_surface_t* surface;
  };
  static std::string keyOf(const std::string& file, Color mask);
  void collectPrefetch();

  std::thread prefetcher_;
  std::vector<Decoded> prefetched_;  // the worker's until it is joined
  std::shared_ptr<const SkinPackage> package_;
  std::map<std::string, cairo_surface_t*> added_;
  std::map<std::string, cairo_surface_t*> loaded_;  // normalised path + mask
  std::set<std::string> missing_;
};

}  // namespace uikit
