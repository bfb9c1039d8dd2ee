// What each downloader type number decides: the source rule, the progress
// band and the advice link's fallback, for the three known numbers and for
// numbers the service may send that the program does not know.
#include <gtest/gtest.h>

#include "config/DownloaderType.h"

namespace {

using Source = DownloaderTypeRules::Source;

TEST(DownloaderType, EachNumberHasItsSourceBandAndAdviceRule) {
  const struct {
    std::int32_t number;
    Source source;
    float base, span;
    std::optional<bool> adviceWantsCdn;
  } cases[] = {
      {1, Source::kFirstNonCdn, 0, 90, false},      {2, Source::kFirstCdn, 0, 90, true},
      {3, Source::kSpeedTest, 10, 80, false},       {0, Source::kSpeedTest, 0, 90, std::nullopt},
      {4, Source::kSpeedTest, 0, 90, std::nullopt}, {-1, Source::kSpeedTest, 0, 90, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const DownloaderTypeRules rules = rulesOf(toDownloaderType(c.number));
    EXPECT_EQ(rules.source, c.source);
    EXPECT_EQ(rules.progressBase, c.base);
    EXPECT_EQ(rules.progressSpan, c.span);
    EXPECT_EQ(rules.adviceWantsCdn, c.adviceWantsCdn);
  }
}

}  // namespace
