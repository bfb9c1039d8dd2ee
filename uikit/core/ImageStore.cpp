/*
 * Finds, decodes and caches the images named by image strings and draws them in up to nine slices.
 * get() looks in added_, loaded_ and missing_, then asks the worker, and finally reads the package
 * itself, so prefetching is a shortcut and not a requirement. prefetch() fills a job table for one
 * worker thread. The job table, its order and the two flags the worker reads are shared under
 * jobsMutex_, while the worker leaves the caches alone; its surfaces reach them through
 * takeFromWorker() or collectPrefetch().
 */
#include "uikit/core/ImageStore.h"

#include <system_error>

#include "uikit/core/AttrParse.h"
#include "uikit/core/ImageDecoder.h"
#include "uikit/core/SkinPackage.h"
#include "uikit/core/UiLog.h"

namespace uikit {

ImageStore::ImageStore(std::shared_ptr<const SkinPackage> package) : package_(std::move(package)) {}

ImageStore::~ImageStore() {
  // Joins the worker first: it uses this object, and its unclaimed surfaces move to loaded_, where
  // the loop below releases them.
  collectPrefetch();
  for (auto& [k, s] : added_) cairo_surface_destroy(s);
  for (auto& [k, s] : loaded_) cairo_surface_destroy(s);
}

ImageSpec ImageStore::parse(std::string_view imageString) {
  ImageSpec spec;
  // Without an equals sign the whole string is a file name, so names with spaces survive unsplit.
  if (imageString.find('=') == std::string_view::npos) {
    spec.file = std::string(imageString);
    return spec;
  }
  for (auto& [key, value] : attr::splitPairs(imageString)) {
    std::string k = attr::lower(key);
    // A value without a name is the file, unless one was named already.
    if (k == "file" || k == "res" || (k.empty() && spec.file.empty())) {
      spec.file = value;
    } else if (k == "source") {
      spec.source = attr::parseRect(value);
      spec.hasSource = true;
    } else if (k == "corner") {
      spec.corner = attr::parseRect(value);
    } else if (k == "dest") {
      spec.dest = attr::parseRect(value);
      spec.hasDest = true;
    } else if (k == "mask") {
      attr::parseColor(value, spec.mask);
    } else if (k == "fade") {
      spec.fade = attr::parseInt(value, 255);
    }
  }
  return spec;
}

// Takes its own reference; the caller keeps its own. A name already added keeps its first surface.
bool ImageStore::add(const std::string& name, cairo_surface_t* surface) {
  if (!surface || added_.count(name)) return false;
  added_[name] = cairo_surface_reference(surface);
  return true;
}

// The mask is part of the key because it is burnt into the decoded pixels: one file with masks 0
// and 255 gives two entries, ending in "|0" and "|255".
std::string ImageStore::keyOf(const std::string& file, Color mask) {
  return attr::normalizePath(file) + "|" + std::to_string(mask);
}

void ImageStore::prefetch(const std::vector<std::string>& imageStrings, const std::vector<std::string>& later) {
  // Ends any earlier worker first, so the job table is never replaced under a running thread.
  collectPrefetch();
  if (!package_) return;
  std::map<std::string, Job> jobs;
  std::vector<std::string> order;
  auto want = [&](const std::string& s, bool isLater) {
    const ImageSpec spec = parse(s);
    if (spec.file.empty() || added_.count(spec.file)) return;
    std::string key = keyOf(spec.file, spec.mask);
    if (loaded_.count(key) || missing_.count(key)) return;
    Job job;
    job.file = spec.file;
    job.mask = spec.mask;
    job.later = isLater;
    // The first request for a key wins. As imageStrings are queued before later, an image in both
    // lists is not held back.
    if (jobs.emplace(key, std::move(job)).second) order.push_back(std::move(key));
  };
  for (const std::string& s : imageStrings) want(s, false);
  for (const std::string& s : later) want(s, true);
  if (order.empty()) return;
  {
    std::lock_guard lock(jobsMutex_);
    jobs_ = std::move(jobs);
    order_ = std::move(order);
    // Once the first frame has been shown, a new batch has no reason to wait.
    laterReleased_ = firstFrameShown_;
    stopWorker_ = false;
  }
  try {
    // The lambda holds its own shared_ptr, so the package stays alive while the thread reads from
    // it.
    prefetcher_ = std::thread([this, package = package_] { runWorker(package); });
  } catch (const std::system_error&) {
    // No thread to spare: the images load on first use.
    std::lock_guard lock(jobsMutex_);
    jobs_.clear();
    order_.clear();
  }
}

void ImageStore::laterMayStart() {
  if (firstFrameShown_) return;  // every paint calls this: no lock after the first
  firstFrameShown_ = true;
  {
    std::lock_guard lock(jobsMutex_);
    laterReleased_ = true;
  }
  jobsChanged_.notify_all();
}

// Holds the lock except while reading and decoding. Each round scans order_ from the start,
// because jobs may have been taken or released in the meantime.
void ImageStore::runWorker(const std::shared_ptr<const SkinPackage>& package) {
  std::unique_lock lock(jobsMutex_);
  for (;;) {
    Job* job = nullptr;
    bool laterWaiting = false;
    for (const std::string& key : order_) {
      Job& j = jobs_.at(key);
      if (j.state != Job::Queued) continue;
      if (j.later && !laterReleased_) {
        laterWaiting = true;
        continue;
      }
      job = &j;
      break;
    }
    if (!job) {
      // Ending (setPackage, destructor) drops the images still held back.
      if (!laterWaiting || stopWorker_) return;
      // No predicate is needed: after any wake-up, even a spurious one, the loop looks at the
      // whole list again.
      jobsChanged_.wait(lock);
      continue;
    }
    // Set before unlocking, so takeFromWorker() waits for this job instead of claiming it and
    // decoding it twice.
    job->state = Job::Decoding;
    const std::string file = job->file;
    const Color mask = job->mask;
    lock.unlock();
    cairo_surface_t* surface = nullptr;
    std::string bytes;
    if (package->read(file, bytes)) surface = ImageDecoder::decode(bytes, mask);
    lock.lock();
    // jobs_ gains and loses entries only while no worker runs: `job` is valid.
    job->surface = surface;
    job->state = Job::Done;
    jobsChanged_.notify_all();
  }
}

// Returns a surface the caller then owns, or null when the caller must load the image itself. It
// waits only for a job being decoded at this moment.
cairo_surface_t* ImageStore::takeFromWorker(const std::string& key) {
  std::unique_lock lock(jobsMutex_);
  auto it = jobs_.find(key);
  if (it == jobs_.end()) return nullptr;
  Job& job = it->second;
  if (job.state == Job::Queued) {
    // Wanted before the worker got to it: ours now, decoded by the caller.
    job.state = Job::Taken;
    return nullptr;
  }
  jobsChanged_.wait(lock, [&job] { return job.state != Job::Decoding; });
  if (job.state != Job::Done) return nullptr;
  job.state = Job::Taken;
  cairo_surface_t* surface = job.surface;
  job.surface = nullptr;
  return surface;  // null when unreadable: the caller reads it again and logs why
}

void ImageStore::collectPrefetch() {
  if (!prefetcher_.joinable()) return;
  {
    std::lock_guard lock(jobsMutex_);
    // The flag is set under the lock so that the worker cannot miss it between its check and its
    // wait. Jobs it is free to run are still finished before the join returns.
    stopWorker_ = true;
  }
  jobsChanged_.notify_all();
  prefetcher_.join();
  // No lock is needed after the join, as no other thread is left to touch the jobs.
  for (auto& [key, job] : jobs_) {
    if (job.state != Job::Done || !job.surface) continue;
    if (!loaded_.emplace(key, job.surface).second) cairo_surface_destroy(job.surface);
  }
  jobs_.clear();
  order_.clear();
}

// The returned surface belongs to the store, so callers must not destroy it. Added images are
// found by exact name, and the mask does not apply to them.
cairo_surface_t* ImageStore::get(const std::string& name, Color mask) {
  if (name.empty()) return nullptr;
  auto a = added_.find(name);
  if (a != added_.end()) return a->second;
  const std::string key = keyOf(name, mask);
  auto l = loaded_.find(key);
  if (l != loaded_.end()) return l->second;
  if (missing_.count(key)) return nullptr;
  if (cairo_surface_t* s = takeFromWorker(key)) {
    loaded_[key] = s;
    return s;
  }
  std::string bytes;
  std::string error;
  cairo_surface_t* s = nullptr;
  if (package_ && package_->read(name, bytes, &error)) {
    s = ImageDecoder::decode(bytes, mask);
    if (!s) error = "image \"" + name + "\" is not a PNG or BMP image we can read";
  } else if (!package_) {
    error = "no skin package to load image \"" + name + "\" from";
  }
  if (!s) {
    // Remembering the failure keeps later paints from reading the file and logging again.
    missing_.insert(key);
    uiLog(" Image missing: " + error);
    return nullptr;
  }
  loaded_[key] = s;
  return s;
}

bool ImageStore::draw(cairo_t* cr, std::string_view imageString, const Rect& rc) {
  if (imageString.empty()) return false;
  return draw(cr, parse(imageString), rc);
}

// A source passed by the caller overrides the one in the spec, and either is cut to the image.
// False means nothing was drawn.
bool ImageStore::draw(cairo_t* cr, const ImageSpec& spec, const Rect& rc, const Rect* source) {
  cairo_surface_t* img = get(spec.file, spec.mask);
  if (!img) return false;
  const int iw = cairo_image_surface_get_width(img);
  const int ih = cairo_image_surface_get_height(img);
  Rect src = source ? *source : (spec.hasSource ? spec.source : Rect{0, 0, iw, ih});
  src = src.intersected(Rect{0, 0, iw, ih});
  if (src.empty()) return false;
  Rect dst = rc;
  if (spec.hasDest) {
    // dest is relative to the top left corner of rc: with rc.left 100, a dest from 5 to 25 covers
    // 105 to 125.
    dst = Rect{rc.left + spec.dest.left, rc.top + spec.dest.top, rc.left + spec.dest.right, rc.top + spec.dest.bottom};
  }
  if (dst.empty()) return false;
  // Corners cannot exceed half the source or destination.
  Rect c = spec.corner;
  // Corners of 10 and 10 in a limit of 15 become 7 and 8: they fill the space exactly and leave no
  // middle on the smaller side.
  auto clampPair = [](int& a, int& b, int limit) {
    if (a + b > limit) {
      a = limit / 2;
      b = limit - a;
    }
  };
  clampPair(c.left, c.right, std::min(src.width(), dst.width()));
  clampPair(c.top, c.bottom, std::min(src.height(), dst.height()));
  // Four cut positions per axis bound three slices. A 30 pixel source with corners of 10 cuts at
  // 0, 10, 20, 30; drawn 100 wide it lands on 0, 10, 90, 100, so only the middle stretches, from
  // 10 to 80.
  const int sx[4] = {src.left, src.left + c.left, src.right - c.right, src.right};
  const int sy[4] = {src.top, src.top + c.top, src.bottom - c.bottom, src.bottom};
  const int dx[4] = {dst.left, dst.left + c.left, dst.right - c.right, dst.right};
  const int dy[4] = {dst.top, dst.top + c.top, dst.bottom - c.bottom, dst.bottom};
  const double alpha = std::clamp(spec.fade, 0, 255) / 255.0;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const int sw = sx[col + 1] - sx[col], sh = sy[row + 1] - sy[row];
      const int dw = dx[col + 1] - dx[col], dh = dy[row + 1] - dy[row];
      // Empty slices are normal when a corner is 0, and the scale below would divide by zero for
      // them.
      if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
      cairo_save(cr);
      cairo_rectangle(cr, dx[col], dy[row], dw, dh);
      cairo_clip(cr);
      cairo_translate(cr, dx[col], dy[row]);
      cairo_scale(cr, static_cast<double>(dw) / sw, static_cast<double>(dh) / sh);
      // Each piece is its own source so that padding repeats the piece's own
      // edge pixels: padding the whole image lets a stretched slice blend
      // in the colour of its neighbour in a strip.
      cairo_surface_t* piece = cairo_surface_create_for_rectangle(img, sx[col], sy[row], sw, sh);
      cairo_set_source_surface(cr, piece, 0, 0);
      cairo_surface_destroy(piece);  // the source pattern holds it now
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      // At its original size a slice needs no interpolation between pixels.
      if (dw == sw && dh == sh) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      if (alpha >= 1.0) {
        cairo_paint(cr);
      } else {
        cairo_paint_with_alpha(cr, alpha);
      }
      cairo_restore(cr);
    }
  }
  return true;
}

}  // namespace uikit
