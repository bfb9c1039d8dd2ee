// qm-local-services: the services the installer talks to, on 127.0.0.1 only,
// so the whole install road runs on one machine (tools/demo.sh). One
// recording server plays the maker's web service (service list and the
// configuration answer naming the product and its download), the location
// service, the analytics collector, the alert service and the download
// mirror (the signed setup, with HTTP ranges). It writes its base address to
// the --ready file, serves until SIGINT or SIGTERM, then prints what it saw:
// the file server's requests and the collector's events in order.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FormText.h"
#include "RecordingServer.h"
#include "brand/Brand.h"
#include "platform/CommandLine.h"

namespace {

struct Options {
  std::string setup;
  std::string md5;
  std::string ready;
  std::string name = brand::kProductName;
  std::string version = "1.0.0.0";
  std::string process = brand::kProcessName;
  std::string downloaderType = "3";
  std::string downloadBase;         // where the answer sends the download; empty: here
  std::vector<std::string> stalls;  // paths that never answer (until the end)
};

// nullopt: serve; otherwise the exit code (help, version or a bad argument).
std::optional<int> parse(int argc, char** argv, Options& o) {
  CLI::App app(
      "The services the installer talks to, on 127.0.0.1 only: the maker's web service, location,\n"
      "analytics collector, alert service and a ranged file server for the setup.",
      "qm-local-services");
  platform::cli::prepare(app,
                         "Serves until SIGINT or SIGTERM; writes its base address to the --ready file once\n"
                         "it listens; at the end prints the requests it saw.\n"
                         "\n"
                         "Exit status:\n"
                         "  0    served and ended on a signal\n"
                         "  1    the setup could not be read or the server could not start\n"
                         "  2    usage error");
  app.add_option("--setup", o.setup, "the signed setup the file server hands out")->required()->type_name("FILE");
  app.add_option("--md5", o.md5, "its MD5, as the configuration answer names it")->required()->type_name("HEX");
  app.add_option("--ready", o.ready, "file that receives the base address once serving")->required()->type_name("FILE");
  app.add_option("--name", o.name, "product name in the configuration answer")->type_name("NAME");
  app.add_option("--product-version", o.version, "product version in the configuration answer")->type_name("V");
  app.add_option("--process", o.process, "the product's program name")->type_name("EXE");
  app.add_option("--download-base", o.downloadBase,
                 "base address the configuration answer gives for the setup, e.g. a throttling proxy in front of "
                 "this server (default: this server)")
      ->type_name("URL");
  app.add_option("--stall", o.stalls,
                 "a path that holds every request without an answer until the services end (at most 20 s), "
                 "e.g. /svc/QueryDownloader or /collect; may be given again")
      ->type_name("PATH");
  app.add_option("--downloader-type", o.downloaderType, "downloader type of the answer")
      ->type_name("1|2|3")
      ->check(CLI::IsMember({"1", "2", "3"}));
  return platform::cli::parse(app, argc, argv);
}

std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string fieldValue(const std::vector<std::pair<std::string, std::string>>& fields, const char* key) {
  for (const auto& [k, v] : fields) {
    if (k == key) return v;
  }
  return {};
}

// Bytes a "bytes=FROM-TO" range asks for; 0 when it is not that form.
long long rangeBytes(const std::string& range) {
  long long from = 0;
  long long to = 0;
  if (std::sscanf(range.c_str(), "bytes=%lld-%lld", &from, &to) != 2 || to < from) return 0;
  return to - from + 1;
}

void printReport(const localsvc::RecordingServer& server, const std::string& setupPath) {
  int heads = 0;
  int ranged = 0;
  int whole = 0;
  long long asked = 0;
  int others = 0;
  std::ostringstream events;
  int eventCount = 0;
  for (const auto& r : server.requests()) {
    if (r.path == setupPath) {
      const std::string range = r.header("Range");
      if (r.method == "HEAD") {
        ++heads;
      } else if (!range.empty()) {
        ++ranged;
        asked += rangeBytes(range);
      } else {
        ++whole;
      }
    } else if (r.path == "/collect") {
      const auto fields = localsvc::formFields(r.body.empty() ? r.target.substr(r.target.find('?') + 1) : r.body);
      events << "  " << ++eventCount << ". " << fieldValue(fields, "ec") << " / " << fieldValue(fields, "ea") << " / "
             << fieldValue(fields, "el") << "\n";
    } else {
      ++others;
    }
  }
  std::printf("file server: %d header requests, %d ranged GETs (%lld bytes asked for), %d whole-file GETs\n", heads,
              ranged, asked, whole);
  std::printf("maker's and location services: %d requests\n", others);
  std::printf("collector: %d events (category / action / label), in order:\n%s", eventCount, events.str().c_str());
  (void)std::fflush(stdout);  // the report is the run's last word: no one is left to tell
}

// A reason on standard error and exit code 1, which tells even when the line cannot.
int failWith(const std::string& reason) {
  (void)std::fprintf(stderr, "qm-local-services: %s\n", reason.c_str());
  return 1;
}

int serve(int argc, char** argv) {
  Options o;
  if (const auto ended = parse(argc, argv, o)) return *ended;
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(o.setup, sizeError);
  std::string bytes(sizeError ? 0 : static_cast<std::size_t>(size), '\0');
  std::ifstream in(o.setup, std::ios::binary);
  if (bytes.empty() || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    return failWith("cannot read " + o.setup);
  }

  // The server's threads inherit this mask, so only sigwait below sees the
  // stop signals.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  localsvc::RecordingServer server;
  if (server.port() <= 0) {
    return failWith("cannot listen on 127.0.0.1");
  }
  const std::string base = server.base();
  // The setup is served under its own file name, as the maker's mirror would.
  const std::string setupPath = "/files/" + std::filesystem::path(o.setup).filename().string();
  server.setBody("/downloads/service/softwarelog.txt", base + "/svc\n");
  server.setBody("/svc/QueryDownloader",
                 "<Downloader><Site_id>106</Site_id><Downloader_type>" + xmlEscaped(o.downloaderType) +
                     "</Downloader_type><Software_name>" + xmlEscaped(o.name) + "</Software_name><Software_version>" +
                     xmlEscaped(o.version) + "</Software_version><Process_name>" + xmlEscaped(o.process) +
                     "</Process_name><Md5>" + xmlEscaped(o.md5) + "</Md5><Download_url>" +
                     xmlEscaped(o.downloadBase.empty() ? base : o.downloadBase) + setupPath +
                     "</Download_url></Downloader>");
  // Documentation addresses only: nothing in the run looks them up.
  server.setBody("/csv", "success,Localland,LL,Region,Area,Localtown,192.0.2.1");
  server.setBody("/collect", localsvc::RecordingServer::kGifBody);
  server.setBody("/alert/api/exception/send", "ok");
  localsvc::Reply setup;
  setup.kind = localsvc::Reply::Kind::File;
  setup.body = std::move(bytes);
  setup.contentType = "application/octet-stream";
  server.setReply(setupPath, std::move(setup));
  for (const std::string& path : o.stalls) {
    localsvc::Reply stall;
    stall.kind = localsvc::Reply::Kind::Stall;
    server.setReply(path, std::move(stall));
  }

  // Written whole under another name, then renamed: a reader never sees half.
  const std::string partial = o.ready + ".partial";
  {
    std::ofstream ready(partial, std::ios::trunc);
    ready << base << "\n";
    ready.close();
    if (!ready) return failWith("cannot write " + partial);
  }
  std::error_code renameError;
  std::filesystem::rename(partial, o.ready, renameError);
  if (renameError) return failWith("cannot write " + o.ready);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  printReport(server, setupPath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return platform::cli::runGuarded("qm-local-services", serve, argc, argv);
}
