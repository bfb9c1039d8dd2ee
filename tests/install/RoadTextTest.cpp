/*
 * Checks the text and number helpers of the install workflow by calling them directly: duration
 * labels, setup arguments, log names, the decision to reuse a download, the waiting bar and
 * progress labels. The tests share no state and can run in any order. Most compare a small table
 * of inputs, including the edge values, with exact results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/RoadText.h"

namespace {

// Zero has its own label; after that the buckets run from 1 to 10, 11 to 20 and so on, so 20 still
// belongs to the second and 61 opens a new one. The last case lies above the signed 32-bit range
// and fails if the arithmetic is signed.
TEST(RoadText, DurationLabelsByTenSecondBucket) {
  const struct {
    std::uint32_t seconds;
    const char* label;
  } cases[] = {{0, "0s"},        {1, "[1~10s]"},   {7, "[1~10s]"},
               {10, "[1~10s]"},  {11, "[11~20s]"}, {20, "[11~20s]"},
               {60, "[51~60s]"}, {61, "[61~70s]"}, {4000000000u, "[3999999991~4000000000s]"}};
  for (const auto& c : cases) EXPECT_EQ(road::durationLabel(c.seconds), c.label) << c.seconds;
}

TEST(RoadText, SetupArgumentsKeepTheFolderOneArgument) {
  // The folder contains quotes and a text that looks like a switch. It must stay inside the one
  // /DIR element, with a slash added at its end.
  const auto args = road::setupArguments("/opt/My \"Apps\" /VERYSILENT", "de", "/tmp/q/Brevio_Setup_1.log");
  const std::vector<std::string> expected = {"/VERYSILENT", "/SP-",
                                             "/NORESTART",  "/DIR=/opt/My \"Apps\" /VERYSILENT/",
                                             "/LANG=de",    "/LOG=/tmp/q/Brevio_Setup_1.log"};
  EXPECT_EQ(args, expected);
  // An empty log path leaves out /LOG, so five of the six arguments remain.
  EXPECT_EQ(road::setupArguments("/opt/B", "en", "").size(), 5u);
  EXPECT_EQ(road::setupCommandLineText("/opt/B", "en", "/tmp/x.log"),
            " /VERYSILENT /SP- /NORESTART /DIR=\"/opt/B/\" /LANG=en /LOG=\"/tmp/x.log\"");
  // The text form is cut to 1023 characters, however long the folder is.
  EXPECT_EQ(road::setupCommandLineText(std::string(2000, 'a'), "en", "").size(), 1023u);
}

TEST(RoadText, SetupLogNameCarriesTheTime) {
  const std::string name = road::setupLogName("Brevio");
  // Only the length is compared, which allows for fourteen digits of time without depending on the
  // clock.
  ASSERT_EQ(name.size(), std::string("Brevio_Setup_20261215094500.log").size());
  EXPECT_EQ(name.rfind("Brevio_Setup_", 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 4), ".log");
}

// A marker line holds version###digest. Reuse needs the same version and a digest equal to either
// expected one; a missing file, a line without a digest or garbage means a new download.
TEST(RoadText, ReuseDecision) {
  const std::string md5 = "0123456789abcdef0123456789abcdef";
  const std::string extra = "fedcba9876543210fedcba9876543210";
  const struct {
    const char* line;  // nullptr: no marker file
    bool reuse;
  } cases[] = {
      {nullptr, false},
      {"1.0.0.0###0123456789abcdef0123456789abcdef", true},
      {"1.0.0.0###0123456789ABCDEF0123456789ABCDEF", true},  // stored in capitals: lower-cased first
      {"1.0.0.0###fedcba9876543210fedcba9876543210", true},
      {"1.0.0.1###0123456789abcdef0123456789abcdef", false},  // another version
      {"1.0.0.0###ffffffffffffffffffffffffffffffff", false},
      {"1.0.0.0", false},
      {"", false},
      {"\x01\xff###garbage", false},
  };
  for (const auto& c : cases) {
    const std::string line = c.line ? c.line : "";
    EXPECT_EQ(road::reuseEarlierDownload(c.line ? &line : nullptr, "1.0.0.0", md5, extra), c.reuse)
        << (c.line ? c.line : "(none)");
  }
  // An expected digest given in capitals never matches.
  const std::string upper = "1.0.0.0###0123456789abcdef0123456789abcdef";
  EXPECT_FALSE(road::reuseEarlierDownload(&upper, "1.0.0.0", "0123456789ABCDEF0123456789ABCDEF", ""));
}

// Each pass moves f closer to 10 without reaching it, so the bar, 90 + f cut to a whole number,
// goes from 91 to 99 and never claims 100 while setup is still running.
TEST(RoadText, SetupWaitCreepsTowardsOneHundred) {
  float f = 0;
  std::vector<int> bars;
  for (int pass = 0; pass < 30; ++pass) {
    f = road::setupWaitStep(f);
    bars.push_back(static_cast<int>(f + 90));
  }
  EXPECT_EQ(bars[0], 91);
  EXPECT_EQ(bars[8], 99);
  EXPECT_EQ(bars[29], 99);
  EXPECT_LT(f, 10.0f);
}

// The template goes to a printf-style formatter with a single number, so "%s" or "%n" would read
// arguments of the wrong type. Such a template, like an empty one, is replaced by the plain
// percentage.
TEST(RoadText, LabelTemplateIsUsedOnlyWithOneNumber) {
  EXPECT_EQ(road::formatLabel("%0.f%%", 91.0), "91%");
  EXPECT_EQ(road::formatLabel("Installing %.1f%%", 99.5), "Installing 99.5%");
  EXPECT_EQ(road::formatLabel("%s %s %n", 50.0), "50%");
  EXPECT_EQ(road::formatLabel("", 50.0), "50%");
}

}  // namespace
