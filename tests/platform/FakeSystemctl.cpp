// A stand-in for systemctl in tests: answers "show" and "stop" from files in
// the folder $QM_FAKE_SYSTEMCTL_DIR and appends each call to "calls.log"
// there.
//   <unit>.state     the ActiveState; no file: the unit does not exist
//   <unit>.refuse    "stop" fails
//   <unit>.countdown number of further "show" calls that still report
//                    "deactivating" after a stop (default 0)
//   down             every "show" fails, as when the manager does not answer
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string dir() {
  const char* d = std::getenv("QM_FAKE_SYSTEMCTL_DIR");
  return d != nullptr ? std::string(d) + "/" : std::string("./");
}

bool exists(const std::string& path) {
  return std::ifstream(path).good();
}

std::string read(const std::string& path) {
  std::ifstream in(path);
  std::string s;
  std::getline(in, s);
  return s;
}

void write(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

}  // namespace

int main(int argc, char** argv) {
  std::ostringstream call;
  for (int i = 1; i < argc; ++i) call << (i > 1 ? " " : "") << "[" << argv[i] << "]";
  std::ofstream(dir() + "calls.log", std::ios::app) << call.str() << "\n";
  if (argc < 3) return 2;
  const std::string verb = argv[1];
  const std::string unit = argv[argc - 1];
  const std::string base = dir() + unit;
  if (verb == "show") {
    if (exists(dir() + "down")) return 1;
    if (!exists(base + ".state")) {
      std::printf("LoadState=not-found\nActiveState=inactive\n");
      return 0;
    }
    std::string state = read(base + ".state");
    if (state == "deactivating") {
      const int left = exists(base + ".countdown") ? std::atoi(read(base + ".countdown").c_str()) : 0;
      if (left <= 0) {
        state = "inactive";
        write(base + ".state", state);
      } else {
        write(base + ".countdown", std::to_string(left - 1));
      }
    }
    std::printf("LoadState=loaded\nActiveState=%s\n", state.c_str());
    return 0;
  }
  if (verb == "stop") {
    if (exists(base + ".refuse")) return 5;
    write(base + ".state", "deactivating");
    return 0;
  }
  return 2;
}
