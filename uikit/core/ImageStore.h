// A window's images: those the code added by name (the first image added under
// a name wins, later adds are ignored) and those loaded from the skin package
// on first use. Also draws image strings (LAYOUT.md "Image strings").
//
// Threads: GUI thread only, apart from the decoding worker that prefetch()
// starts. The worker and the GUI thread share only the job list, under one
// lock: the worker takes a queued job, decodes it outside the lock and
// publishes the image; get() takes a published image over, waits for the one
// job the worker is busy with, or claims a queued job and decodes it itself.
// setPackage() and the destructor stop the worker and join it.
#pragma once

#include <cairo.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "uikit/core/Geometry.h"

namespace uikit {

class SkinPackage;

struct ImageSpec {
  std::string file;
  Rect source;  // empty: whole image
  Rect corner;
  Rect dest;  // empty: whole control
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
  // creates the host window. `later` (images the first frame does not show:
  // hidden pages, other states) waits until laterMayStart(), so it takes no
  // processor time from the way to the first frame; asked for sooner, such
  // an image is decoded on the spot. Images that cannot be read are left to
  // get(), which logs them as before.
  void prefetch(const std::vector<std::string>& imageStrings, const std::vector<std::string>& later = {});
  // The first frame is on the screen: the worker goes on with `later`.
  void laterMayStart();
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
  struct Job {
    enum State { Queued, Decoding, Done, Taken };
    std::string file;
    Color mask = 0;
    bool later = false;
    State state = Queued;
    cairo_surface_t* surface = nullptr;  // Done: the decoded image, or null when unreadable
  };
  static std::string keyOf(const std::string& file, Color mask);
  // Stops the worker, joins it, and moves what it decoded into loaded_.
  void collectPrefetch();
  void runWorker(const std::shared_ptr<const SkinPackage>& package);
  // The worker's decoded image for `key` (waiting while it decodes it), or
  // null when the job is not the worker's: then get() decodes it itself.
  cairo_surface_t* takeFromWorker(const std::string& key);

  std::thread prefetcher_;
  // Shared with the worker, under jobsMutex_.
  std::mutex jobsMutex_;
  std::condition_variable jobsChanged_;
  std::map<std::string, Job> jobs_;  // by key; the worker goes through order_
  std::vector<std::string> order_;
  bool laterReleased_ = false;
  bool stopWorker_ = false;
  bool firstFrameShown_ = false;  // GUI thread only

  std::shared_ptr<const SkinPackage> package_;
  std::map<std::string, cairo_surface_t*> added_;
  std::map<std::string, cairo_surface_t*> loaded_;  // normalised path + mask
  std::set<std::string> missing_;
};

}  // namespace uikit
