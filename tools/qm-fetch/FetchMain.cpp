// qm-fetch URL FILE [--workers N] [--verbose]
//
// Downloads URL into FILE with the installer's engine (the download
// supervisor, segments, task-info file FILE.xml, resume). The server's
// validator (ETag or Last-Modified) is kept in FILE.validator and sent as
// If-Range: a file changed on the server is downloaded afresh. Exit status:
// 0 complete, 1 not set up or incomplete, 2 offline, 3 no progress for 30 s,
// 4 CDN address failing, 6 no room, 64 usage error, 130 / 143 stopped by
// Ctrl-C / SIGTERM (the next run resumes). The log goes to FILE.log (and to
// standard output with --verbose).
#include <csignal>
#include <cstdio>
#include <stop_token>
#include <string>

#include "TerminalProgress.h"
#include "engine/CDownLoadImpl.h"
#include "log/Log.h"
#include "platform/StopSignals.h"
#include "platform/Text.h"
#include "events/IEventSink.h"

namespace {

// Analytics events go into the log here; the tool reports to nobody.
class LogEventSink : public IEventSink {
 public:
  int SendEvent(std::string_view category, std::string_view action, std::string_view label, bool) override {
    QMLOG << " Event: " << category << " / " << action << " / " << label;
    return 0;
  }
};

int usage() {
  std::fprintf(stderr, "usage: qm-fetch URL FILE [--workers N] [--verbose]\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  // First, before any thread starts: Ctrl-C and SIGTERM stop the download
  // cleanly (task-info file saved) instead of reaching the crash handler.
  std::stop_source stop;
  platform::StopSignals stopSignals([&stop](int) { stop.request_stop(); });
  std::string url;
  std::string file;
  int workers = CDownLoadImpl::kWorkers;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--workers" && i + 1 < argc) {
      workers = platform::toInt32OrZero(argv[++i]);
      if (workers < 1 || workers > 64) return usage();
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return usage();
    } else if (url.empty()) {
      url = arg;
    } else if (file.empty()) {
      file = arg;
    } else {
      return usage();
    }
  }
  if (url.empty() || file.empty()) return usage();

  // A file-size limit (a full disk in tests) must end in a write error the
  // engine reports, not in a killed process.
  std::signal(SIGXFSZ, SIG_IGN);
  qm::log::configure(file + ".log", verbose);

  LogEventSink events;
  TerminalProgress progress(stdout);
  CDownLoadImpl impl;
  impl.setWorkerCount(workers);
  // A file replaced on the server between runs must not be resumed into.
  impl.setValidatorFile(file + ".validator");
  const DownloadResult result = impl.SuperDownloadFile(url, file, events, &progress, stop.get_token());
  progress.finish();
  QMLOG << " qm-fetch result: " << toInt(result);
  qm::log::flush();
  if (result == DownloadResult::kComplete) return 0;
  if (result == DownloadResult::kStopped) return stopSignals.exitCode();
  std::fprintf(stderr, "qm-fetch: download failed (%d), see %s.log\n", toInt(result), file.c_str());
  return -toInt(result);
}
