// The command line of every program of ours, by one table: help and version
// on standard output with 0, a bad argument as one reason and a pointer to
// --help on standard error with 2, "--name=value" read like "--name value",
// and nothing written anywhere by a run that only answers or refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Process.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the program in an empty folder of its own (so a stray file would
// show) with standard error apart; the folder must still be empty after.
ToolRun runIn(const qmtest::TempDir& root, const std::string& program, const std::vector<std::string>& args) {
  const std::string folder = root.path() + "cwd";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string errors = root.path() + "stderr.txt";
  std::vector<std::string> shell = {
      "sh", "-c", "cd \"$1\" && f=$2 && shift 2 && exec \"$@\" 2>\"$f\"", "sh", folder, errors, program};
  shell.insert(shell.end(), args.begin(), args.end());
  const auto captured = platform::runCaptured("/bin/sh", shell, std::chrono::seconds(30));
  ToolRun run;
  run.exitCode = captured.timedOut ? -2 : captured.exitCode;
  run.out = captured.output;
  run.err = qmtest::readFile(errors);
  EXPECT_TRUE(fs::is_empty(folder)) << program << " wrote into its working folder";
  return run;
}

struct Tool {
  const char* name;
  const char* program;
  std::vector<std::string> badValue;  // an option given with '=' and a value it refuses
  const char* badValueReason;         // what the reason line names
  std::vector<std::string> missing;   // a required argument left out
};

const Tool kTools[] = {
    {"qm-downloader-cli", QM_CLI_PROGRAM, {"--language=xx"}, "'xx' is not a language", {"--install-folder"}},
    {"qm-fetch", QM_FETCH_PROGRAM, {"--workers=0", "http://127.0.0.1:9/f", "f"}, "--workers", {"http://127.0.0.1:9/f"}},
    {"qm-sign", QM_SIGN_TOOL, {"verify", "f", "--ca"}, "--ca", {"sign", "f", "--key=k"}},
    {"qm-local-services",
     QM_LOCAL_SERVICES,
     {"--setup=s", "--md5=m", "--ready=r", "--downloader-type=7"},
     "--downloader-type",
     {"--setup=s", "--md5=m"}},
    {"qm-skinsheet", QM_SKINSHEET, {"--bogus=1"}, "--bogus", {}},
    {"qm_skinart", QM_SKINART, {"--bogus=1"}, "--bogus", {}},
};

class CommandLine : public ::testing::TestWithParam<Tool> {
 protected:
  qmtest::TempDir root;
};

TEST_P(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
  const Tool& tool = GetParam();
  for (const char* flag : {"--help", "-h"}) {
    const ToolRun help = runIn(root, tool.program, {flag});
    EXPECT_EQ(help.exitCode, 0) << flag;
    EXPECT_NE(help.out.find(std::string("Usage: ") + tool.name), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
  }
  const ToolRun version = runIn(root, tool.program, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string(tool.name) + " " + QM_VERSION + "\n");
  EXPECT_EQ(version.err, "");
}

// Each bad command line: exit 2, nothing on standard output, and on standard
// error exactly the reason and the pointer to --help.
TEST_P(CommandLine, ABadArgumentGivesOneReasonAndExitCode2) {
  const Tool& tool = GetParam();
  const std::string tryLine = std::string("Try '") + tool.name + " --help' for more information.\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string reason;
  };
  std::vector<Case> cases = {{"unknown option", {"--bogus"}, "--bogus"},
                             {"unknown option with a value", {"--no-such=1"}, "--no-such"},
                             {"refused value in = form", tool.badValue, tool.badValueReason}};
  if (!tool.missing.empty()) cases.push_back({"missing argument", tool.missing, "required"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = runIn(root, tool.program, c.args);
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    const std::string prefix = std::string(tool.name) + ": ";
    ASSERT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
    const std::size_t lineEnd = run.err.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_NE(run.err.substr(0, lineEnd).find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(lineEnd + 1), tryLine) << run.err;
  }
}

std::string toolName(const ::testing::TestParamInfo<Tool>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryTool, CommandLine, ::testing::ValuesIn(kTools), toolName);

#ifdef QM_WINDOW_PROGRAM
// The windowed installer answers --help and --version like every program,
// but refuses no command line: any other opens its window
// (tests/app/window_start_test.sh).
TEST(WindowCommandLine, HelpAndVersionAnswerOnStandardOutput) {
  qmtest::TempDir root;
  for (const char* flag : {"--help", "-h"}) {
    const ToolRun help = runIn(root, QM_WINDOW_PROGRAM, {flag});
    EXPECT_EQ(help.exitCode, 0) << flag;
    EXPECT_NE(help.out.find("Usage: qm-downloader"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("any other arguments are ignored"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
  }
  const ToolRun version = runIn(root, QM_WINDOW_PROGRAM, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("qm-downloader ") + QM_VERSION + "\n");
  EXPECT_EQ(version.err, "");
}
#endif

// The "--name value" and "--name=value" forms reach the program alike: the
// same refused value gives the same reason either way.
TEST(CommandLineForms, EqualsAndSeparateValuesAreTheSame) {
  qmtest::TempDir root;
  const ToolRun separate = runIn(root, QM_CLI_PROGRAM, {"--language", "xx"});
  const ToolRun joined = runIn(root, QM_CLI_PROGRAM, {"--language=xx"});
  EXPECT_EQ(separate.exitCode, 2);
  EXPECT_EQ(joined.exitCode, 2);
  EXPECT_EQ(separate.err, joined.err);
  const ToolRun fetch = runIn(root, QM_FETCH_PROGRAM, {"--workers", "65", "http://127.0.0.1:9/f", "f"});
  EXPECT_EQ(fetch.exitCode, 2);
  EXPECT_NE(fetch.err.find("--workers"), std::string::npos) << fetch.err;
}

}  // namespace
