#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "RecordingEventSink.h"
#include "TestSupport.h"
#include "config/CConfigure.h"
#include "log/Log.h"
#include "system/ProgramLaunch.h"

namespace {

using namespace FuntionImpl;
using namespace std::chrono_literals;

const std::string kProduct = std::string(QM_TESTPRODUCT_DIR) + "BrevioVideoEditor.exe";

TEST(ProgramLaunch, SplitCommandLine) {
  using V = std::vector<std::string>;
  // Quotes group words and are dropped, a backslash keeps a quote literal, and an unclosed quote
  // runs to the end of the text. A pair of quotes with nothing inside still gives an empty
  // argument, while extra spaces give none. Shell characters are ordinary text.
  const struct {
    const char* line;
    V args;
  } cases[] = {
      {"\"/opt/Brevio Video Editor/BrevioVideoEditor.exe\"", V{"/opt/Brevio Video Editor/BrevioVideoEditor.exe"}},
      {"\"/opt/a b/p.exe\" -x \"two words\" last", V{"/opt/a b/p.exe", "-x", "two words", "last"}},
      {"  /opt/p.exe  a   b ", V{"/opt/p.exe", "a", "b"}},
      {"\"/opt/p.exe\" say\\\"hi\\\" \"\"", V{"/opt/p.exe", "say\"hi\"", ""}},
      {"\"/opt/unclosed quote", V{"/opt/unclosed quote"}},
      {"\"/opt/p.exe\" ; rm -rf / $(id) `id` | x", V{"/opt/p.exe", ";", "rm", "-rf", "/", "$(id)", "`id`", "|", "x"}},
      {"", V{}},
      {"   ", V{}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;

  // The folder keeps its final slash, and a bare file name gives an empty string rather than ".".
  EXPECT_EQ(WorkingFolderFor("/opt/a b/p.exe"), "/opt/a b/");
  EXPECT_EQ(WorkingFolderFor("p.exe"), "");
}

TEST(ProgramLaunch, StartsTheProgramInItsFolderWithoutAShell) {
  qmtest::TempDir dir;
  const std::string folder = dir.path() + "Brevio Video Editor/";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(kProduct, folder + "BrevioVideoEditor.exe");
  qmtest::ScopedEnv record("QM_TESTPRODUCT_RECORD", dir.file("ran.txt"));
  RecordingEventSink events;

  EXPECT_EQ(
      StartTargetMainExe("\"" + folder + "BrevioVideoEditor.exe\" --open \"a b\" ;touch " + dir.file("pwned"), events),
      0);
  const std::string line = qmtest::waitForFileContent(dir.file("ran.txt"));
  EXPECT_NE(line.find(" cwd=" + folder.substr(0, folder.size() - 1) + " "), std::string::npos) << line;
  EXPECT_NE(line.find("args=[--open][a b][;touch][" + dir.file("pwned") + "]\n"), std::string::npos) << line;
  EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
  EXPECT_TRUE(events.events().empty());
}

TEST(ProgramLaunch, FailuresLogAndReport) {
  qmtest::TempDir dir;
  const struct {
    std::string line;
    int code;
  } cases[] = {
      // No folder in the command line: no working folder, and no start.
      {"\"BrevioVideoEditor.exe\"", ENOENT},
      {"\"" + dir.file("missing.exe") + "\"", ENOENT},
      {"", ENOENT},
  };
  for (const auto& c : cases) {
    // A new sink and a new capture for each case keep an earlier failure from satisfying a later
    // check.
    RecordingEventSink events;
    qm::log::LogCapture log;
    EXPECT_EQ(StartTargetMainExe(c.line, events), -1) << c.line;
    EXPECT_TRUE(log.contains("CreateProcess failed (" + std::to_string(c.code) + ")")) << c.line;
    // Comparing the whole list also proves that one event was sent, and the lack of "|now" that it
    // was not an immediate one.
    EXPECT_EQ(events.events(), std::vector<std::string>{"Other|StartWindowError|" + std::to_string(c.code)});
  }
}

class ProductPathTest : public ::testing::Test {
 protected:
  // The configuration gets no client; its load state and program name are set by hand instead.
  ProductPathTest() : config_(1, 0, 0, ServiceClientPtr(nullptr, [](IWebLog*) {})) {
    config_.LoadState = CConfigure::kLoaded;
    config_.Process_name = "BrevioVideoEditor.exe";
  }
  void touch(const std::string& relative) {
    const std::string path = dir_.path() + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    qmtest::writeFile(path, "x");
  }
  qmtest::TempDir dir_;
  CConfigure config_;
};

TEST_F(ProductPathTest, DirectlyInTheFolderOrBelowIt) {
  const std::string folder = dir_.path() + "app";
  std::filesystem::create_directories(folder);
  EXPECT_EQ(productProgramPath(folder, config_), "");
  touch("app/b/x/BrevioVideoEditor.exe");
  // Spaces around the folder are ignored, and the program is found two levels down because it is
  // not yet directly in the folder.
  EXPECT_EQ(productProgramPath("  " + folder + " ", config_), folder + "/b/x/BrevioVideoEditor.exe");
  // The deeper copy is still there, so this shows that a program directly in the folder wins.
  touch("app/BrevioVideoEditor.exe");
  EXPECT_EQ(productProgramPath(folder, config_), folder + "/BrevioVideoEditor.exe");

  // The program is in place, so the empty result comes from the load state alone.
  config_.LoadState = CConfigure::kNotLoaded;
  EXPECT_EQ(productProgramPath(folder, config_), "");
  config_.LoadState = CConfigure::kLoaded;
  // A name must be a plain file name. The last one does exist below the folder, so it is refused
  // for its slashes and not because the file is missing.
  for (const char* bad : {"../BrevioVideoEditor.exe", "..", ".", "", "b/x/BrevioVideoEditor.exe"}) {
    config_.Process_name = bad;
    EXPECT_EQ(productProgramPath(folder, config_), "") << bad;
  }
}

TEST_F(ProductPathTest, DepthFirstInNameOrderBoundedAndNoLinks) {
  touch("root/b/BrevioVideoEditor.exe");
  touch("root/a/deep/BrevioVideoEditor.exe");
  touch("root/BrevioVideoEditor.exe");  // directly in the folder: not examined
  const std::string root = dir_.path() + "root/";
  // "a" comes first by name, and its sub-folder is searched before "b".
  EXPECT_EQ(findFileInSubfolders(root, "BrevioVideoEditor.exe"), root + "a/deep/BrevioVideoEditor.exe");
  EXPECT_EQ(findFileInSubfolders(root, "nothing.exe"), "");
  EXPECT_EQ(findFileInSubfolders(dir_.path() + "missing/", "x"), "");

  // A link to a folder (here a loop back to the root) is not followed.
  touch("links/real/placeholder");
  // Following "0-link" would reach the programs under root, so an empty result means it was
  // skipped.
  std::filesystem::create_directory_symlink(root, dir_.path() + "links/0-link");
  std::filesystem::create_directory_symlink(dir_.path() + "links", dir_.path() + "links/real/loop");
  EXPECT_EQ(findFileInSubfolders(dir_.path() + "links/", "BrevioVideoEditor.exe"), "");

  // Beyond the depth bound nothing is found; just inside it is.
  std::string deep = "depth";
  // Adds one "/d" per permitted level: a bound of 3 would give "depth/d/d/d".
  for (int i = 0; i < kMaxSearchDepth; ++i) deep += "/d";
  touch(deep + "/BrevioVideoEditor.exe");
  EXPECT_EQ(findFileInSubfolders(dir_.path() + "depth/", "BrevioVideoEditor.exe"),
            dir_.path() + deep + "/BrevioVideoEditor.exe");
  // Dropping the five letters of "depth" leaves the chain of "/d" parts, and one more puts the
  // file a single level too deep.
  touch("deeper" + deep.substr(5) + "/d/BrevioVideoEditor.exe");
  EXPECT_EQ(findFileInSubfolders(dir_.path() + "deeper/", "BrevioVideoEditor.exe"), "");
}

}  // namespace
