// What the workers of one download share besides the setup file: the plan
// in file order (for the one-connection pass when a server ignores Range),
// the validator sent as If-Range and the ETag answers must not contradict,
// and the flags workers raise for the loop.
//
// Threads: the downloader fills plan, contentLength, validator and etag before
// start; the workers only read them afterwards (the hand-over of a segment
// orders those writes before their reads). The flags are atomics: workers
// set rangesIgnored, remoteChanged and diskFull, the loop reads them; the
// loop sets stopping and a worker in a long pass reads it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/DownloadTask.h"

struct DownloadShared {
  std::vector<DownloadTask*> plan;  // every segment, in file order
  std::int64_t contentLength = 0;
  // Sent as If-Range: only on a resume, the strong ETag kept from the run
  // that wrote the bytes on disk; empty: none.
  std::string validator;
  // With a validator file, the strong ETag the header request named: an
  // answer naming another one is another version of the file. Empty: not
  // compared.
  std::string etag;

  // A server answered a ranged request with the whole body (the same file,
  // of the planned size): from now on one connection takes it in order.
  std::atomic<bool> rangesIgnored{false};
  // Taken by the one worker that reads a range-ignoring server's body in
  // order; others leave their segment to it.
  std::atomic<bool> inOrderReader{false};
  // An answer named another validator than ours: the remote file changed
  // under the download, and no byte of it may be mixed with ours.
  std::atomic<bool> remoteChanged{false};
  // The downloader is stopping: a long pass ends at its next block.
  std::atomic<bool> stopping{false};
  // A write found no room (disk full, quota, file-size limit): the download
  // ends at once instead of stalling.
  std::atomic<bool> diskFull{false};
};
