// qm-fetch URL FILE [--workers N] [--verbose]
//
// Downloads URL into FILE with the installer's engine (the download
// supervisor, segments, task-info file FILE.xml, resume). The server's
// strong ETag is kept in FILE.validator and sent as If-Range on a resume: a
// file changed on the server is downloaded afresh, and so is one whose
// task-info file was made for another address. Exit status: as in --help
// below. The log goes to FILE.log (and to standard output with --verbose).
#include <csignal>
#include <cstdio>
#include <stop_token>
#include <string>

#include "TerminalProgress.h"
#include "engine/CDownLoadImpl.h"
#include "events/IEventSink.h"
#include "log/Log.h"
#include "platform/CommandLine.h"
#include "platform/StopSignals.h"
#include "platform/Text.h"

namespace {

// Analytics events go into the log here; the tool reports to nobody.
class LogEventSink : public IEventSink {
 public:
  int SendEvent(std::string_view category, std::string_view action, std::string_view label, bool) override {
    QMLOG << " Event: " << category << " / " << action << " / " << label;
    return 0;
  }
};

const char* const kFooter =
    "The download is kept in FILE with its task-info file FILE.xml; the next run\n"
    "with the same URL resumes it (another URL starts afresh). The server's\n"
    "strong ETag is kept in FILE.validator and sent as If-Range on a resume, so\n"
    "a file changed on the server is fetched afresh. A download that moves\n"
    "more slowly than 1 KiB/s for 30 s ends as \"no progress\". The log goes to\n"
    "FILE.log.\n"
    "\n"
    "Exit status:\n"
    "  0    complete\n"
    "  1    not set up or incomplete\n"
    "  2    usage error\n"
    "  3    no progress for 30 s\n"
    "  4    CDN address failing\n"
    "  5    offline\n"
    "  6    no room for the file\n"
    "  130  stopped by Ctrl-C, 143 stopped by SIGTERM (the next run resumes)";

// Exit codes: 2 belongs to usage errors in every tool of ours.
int exitCodeFor(DownloadResult result) {
  switch (result) {
    case DownloadResult::kComplete:
      return 0;
    case DownloadResult::kNoConnection:
      return 5;
    case DownloadResult::kNoProgress:
      return 3;
    case DownloadResult::kCdnRefused:
      return 4;
    case DownloadResult::kNoSpace:
      return 6;
    default:
      return 1;
  }
}

int fetch(int argc, char** argv) {
  // First, before any thread starts: Ctrl-C and SIGTERM stop the download
  // cleanly (task-info file saved) instead of reaching the crash handler.
  std::stop_source stop;
  platform::StopSignals stopSignals([&stop](int) { stop.request_stop(); });
  std::string url;
  std::string file;
  int workers = CDownLoadImpl::kWorkers;
  bool verbose = false;
  {
    CLI::App app("Downloads URL into FILE with the installer's download engine.", "qm-fetch");
    platform::cli::prepare(app, kFooter);
    app.add_option("URL", url, "address of the file (http or https)")->required();
    app.add_option("FILE", file, "where the file goes")->required();
    app.add_option("--workers", workers, "parallel transfers, 1 to 64")->type_name("N")->check(CLI::Range(1, 64));
    app.add_flag("-v,--verbose", verbose, "also show the log's lines on the terminal");
    if (const auto ended = platform::cli::parse(app, argc, argv)) return *ended;
  }

  // A file-size limit (a full disk in tests) must end in a write error the
  // engine reports, not in a killed process.
  (void)std::signal(SIGXFSZ, SIG_IGN);  // fails only for a signal number that does not exist
  qm::log::configure(file + ".log", verbose);

  LogEventSink events;
  TerminalProgress progress(stdout);
  CDownLoadImpl impl;
  impl.setWorkerCount(workers);
  // A file replaced on the server between runs must not be resumed into.
  impl.setValidatorFile(file + ".validator");
  // Nor one fetched from another address: this run downloads the URL given.
  // Notes on standard error only tell; the exit code is the result.
  impl.setAddressCheck([&file](const std::string& stored) {
    (void)std::fprintf(stderr, "qm-fetch: %s.xml was made for another address (%s); downloading afresh\n",
                       platform::printableText(file).c_str(), platform::printableText(stored).c_str());
  });
  const DownloadResult result = impl.SuperDownloadFile(url, file, events, &progress, stop.get_token());
  progress.finish();
  QMLOG << " qm-fetch result: " << toInt(result);
  qm::log::flush();
  if (result == DownloadResult::kComplete) return 0;
  if (result == DownloadResult::kStopped) return stopSignals.exitCode();
  (void)std::fprintf(stderr, "qm-fetch: download failed (%d), see %s.log\n", toInt(result),
                     platform::printableText(file).c_str());
  return exitCodeFor(result);
}

}  // namespace

int main(int argc, char** argv) {
  return platform::cli::runGuarded("qm-fetch", fetch, argc, argv);
}
