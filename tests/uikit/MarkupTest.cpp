#include <gtest/gtest.h>

#include "platform/Text.h"
#include "uikit/core/Markup.h"

using uikit::Markup;

namespace {

struct RunCase {
  const char* source;
  const char* text;
  // Runs as "start-end:f<font>c<rrggbb>u<underline>l<link>"
  std::vector<std::string> runs;
};

std::string describe(const uikit::MarkupRun& r) {
  return platform::formatText("%zu-%zu:f%dc%06xu%dl%d", r.start, r.end, r.font, r.color & 0xFFFFFFu,
                              r.underline ? 1 : 0, r.link);
}

TEST(Markup, TagsBecomeRunsOverPlainText) {
  const RunCase cases[] = {
      {"plain", "plain", {}},
      {"{f 17}Brevio Video Editor{/f}", "Brevio Video Editor", {"0-19:f17c000000u0l-1"}},
      {"{c #FF612E}x{/c}y", "xy", {"0-1:f-1cff612eu0l-1"}},
      // The licence link of the language files: font, link, underline, colour nested.
      {"{f 1}{c #000000}I agree{/c}{/f} {f 1}{a}{u}{c #8372FF}Licence{/c}{/u}{/a}{/f}",
       "I agree Licence",
       {"0-7:f1c000000u0l-1", "8-15:f1c8372ffu1l0"}},
      // Extra closing tags (the shipped texts end "{/c}{/f}" after only "{f 1}") do nothing.
      {"{f 1}Sure?{/c}{/f}", "Sure?", {"0-5:f1c000000u0l-1"}},
      {"a{n}b", "a\nb", {}},
      {"a{n}{/n}b", "a\nb", {}},
      {"{p}one{/p}{p}two{/p}", "one\n\ntwo\n\n", {}},
      // Not tags: shown as they are.
      {"{foo} and {", "{foo} and {", {}},
      {"100%% {x 4}done", "100%% done", {}},
      {"{u}{b}B{/b}U{/u}", "BU", {"0-1:f-1c000000u1l-1", "1-2:f-1c000000u1l-1"}},
  };
  for (const auto& c : cases) {
    auto mt = Markup::parse(c.source);
    EXPECT_EQ(mt.text, c.text) << c.source;
    std::vector<std::string> got;
    for (auto& r : mt.runs) got.push_back(describe(r));
    EXPECT_EQ(got, c.runs) << c.source;
  }
}

// Which colour a link run shows is decided by nesting: a colour opened inside
// the link is the link's own; one opened around it is not.
TEST(Markup, LinkRunsTellWhetherTheirColourWasGivenInsideTheLink) {
  const struct {
    const char* source;
    std::vector<bool> own;  // per run
  } cases[] = {
      {"{a}{u}{c #8372FF}x{/c}{/u}{/a}", {true}},
      {"{c #8372FF}{a}x{/a}{/c}", {false}},
      {"{c #111111}{a}x{c #8372FF}y{/c}z{/a}{/c}", {false, true, false}},
      {"{a}{c #8372FF}x{/a}y{/c}", {true, false}},
      {"{c #8372FF}x{/c}", {false}},
  };
  for (const auto& c : cases) {
    auto mt = Markup::parse(c.source);
    std::vector<bool> got;
    for (auto& r : mt.runs) got.push_back(r.linkOwnColor);
    EXPECT_EQ(got, c.own) << c.source;
  }
}

TEST(Markup, LinksKeepTheirRangeAndValue) {
  auto mt = Markup::parse("See {a https://x.test/a}here{/a} or {a}there{/a}.");
  ASSERT_EQ(mt.links.size(), 2u);
  EXPECT_EQ(mt.text.substr(mt.links[0].start, mt.links[0].end - mt.links[0].start), "here");
  EXPECT_EQ(mt.links[0].value, "https://x.test/a");
  EXPECT_EQ(mt.text.substr(mt.links[1].start, mt.links[1].end - mt.links[1].start), "there");
  EXPECT_EQ(mt.links[1].value, "");
}

TEST(Markup, UnclosedAndDeepTagsStayBounded) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "{f 1}{u}";
  deep += "x";
  auto mt = Markup::parse(deep);
  EXPECT_EQ(mt.text, "x");
  auto open = Markup::parse("{a}never closed");
  ASSERT_EQ(open.links.size(), 1u);
  EXPECT_EQ(open.links[0].end, open.text.size());
}

}  // namespace
