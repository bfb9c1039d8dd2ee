// The GET under every service request, against answers that misbehave:
// non-200, a stall, a 100 MiB body, an early close, bytes that are not UTF-8,
// a crawl that never lets a wait run out, an encoding nobody asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "ErrorLog.h"
#include "FakeServices.h"
#include "HostileServer.h"
#include "HttpGet.h"
#include "SlowStageServer.h"
#include "TestSupport.h"
#include "platform/Folders.h"
#include "weblog/UrlEncode.h"

namespace {

using qmtest::FakeReply;
using weblog::HttpGet;

class HttpGetTest : public ::testing::Test {
 protected:
  qmtest::IsolatedUserFolders folders_;  // the error log's folder is the user's
  qmtest::FakeServices fake_;
};

TEST_F(HttpGetTest, AppendsOnlyTheBodiesOf200Answers) {
  fake_.setBody("/a", "second");
  fake_.setBody("/missing", "not for you", 404);
  std::string text = "first|";
  EXPECT_EQ(HttpGet(fake_.base() + "/a", text), 0);
  EXPECT_EQ(text, "first|second");
  EXPECT_EQ(HttpGet(fake_.base() + "/missing", text), -1);
  EXPECT_EQ(text, "first|second");
  EXPECT_EQ(HttpGet("http://127.0.0.1:" + std::to_string(qmtest::closedPort()) + "/a", text), -1);
  EXPECT_EQ(HttpGet("file:///etc/passwd", text), -1);  // HTTP(S) only
  EXPECT_EQ(text, "first|second");
}

TEST_F(HttpGetTest, BytesThatAreNotUtf8ComeBackUnchanged) {
  const std::string raw("\xff\xfe<\xc3(>\x80", 7);
  fake_.setBody("/raw", raw);
  std::string text;
  ASSERT_EQ(HttpGet(fake_.base() + "/raw", text), 0);
  EXPECT_EQ(text, raw);
}

TEST_F(HttpGetTest, EarlyCloseFailsAndKeepsWhatArrived) {
  FakeReply reply;
  reply.kind = FakeReply::Kind::CloseEarly;
  fake_.setReply("/short", reply);
  std::string text;
  EXPECT_EQ(HttpGet(fake_.base() + "/short", text), -1);
  EXPECT_EQ(text, "0123456789");
}

TEST_F(HttpGetTest, SilentServiceCostsOneReceiveLimit) {
  qmtest::ScopedSetting limit("test_weblog_request_timeout_ms", "300");
  FakeReply reply;
  reply.kind = FakeReply::Kind::Stall;
  fake_.setReply("/stall", reply);
  std::string text;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(HttpGet(fake_.base() + "/stall", text), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  fake_.releaseStalls();
}

// Connecting, the header and each read of the body have a limit each: a
// request whose waits are all under it succeeds (within the whole answer's
// limit, twice the request limit), and any one wait over it fails the
// request. The limit is checked about once a second, so the waits over it
// are well over.
TEST(HttpGetStages, EachStageHasItsOwnLimit) {
  qmtest::ScopedSetting limit("test_weblog_request_timeout_ms", "2500");
  using Stages = qmtest::SlowStageServer::Stages;
  const struct {
    const char* name;
    Stages stages;
    int expected;
  } cases[] = {
      {"slow connect, under", {300, 0, 0}, 0},  // the SYN is sent again after about 1 s
      {"slow connect, over", {-1, 0, 0}, -1},  {"slow header, under", {0, 1000, 0}, 0},
      {"slow header, over", {0, 5000, 0}, -1}, {"slow body, under", {0, 0, 1500}, 0},
      {"slow body, over", {0, 0, 5000}, -1},   {"every stage slow, each under", {300, 1000, 1500}, 0},
  };
  for (const auto& c : cases) {
    qmtest::SlowStageServer server(c.stages);
    std::string text;
    EXPECT_EQ(HttpGet(server.url(), text), c.expected) << c.name;
    EXPECT_EQ(text, c.expected == 0 ? qmtest::SlowStageServer::kBody : "") << c.name;
  }
}

// A server that sends one body byte, or one more header line, every 100 ms
// never lets a wait of its own run out: the whole answer's limit (twice the
// request limit) ends it. Bounded here, so that a client without that limit
// fails the test instead of holding it.
TEST(HttpGetCrawl, TrickleAndSlowlorisEndAtTheWholeAnswerLimit) {
  qmtest::ScopedSetting limit("test_weblog_request_timeout_ms", "500");
  using Mode = qmtest::HostileServer::Mode;
  for (const Mode mode : {Mode::Trickle, Mode::Slowloris}) {
    auto server = std::make_unique<qmtest::HostileServer>(qmtest::HostileServer::Options{mode, 100});
    const std::string address = server->base() + "/svc/QueryDownloader";
    const auto start = std::chrono::steady_clock::now();
    auto request = std::async(std::launch::async, [address] {
      std::string text;
      return HttpGet(address, text);
    });
    const bool ended = request.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    const auto took = std::chrono::steady_clock::now() - start;
    server.reset();  // ends a crawl the client did not end
    EXPECT_TRUE(ended) << (mode == Mode::Trickle ? "trickle" : "slowloris");
    EXPECT_EQ(request.get(), -1);
    EXPECT_GE(took, std::chrono::milliseconds(900));
  }
}

// The request asks for no encoding: a gzip answer is not the answer's text,
// whether it holds a configuration or inflates to 64 MiB.
TEST_F(HttpGetTest, AnswerInAnEncodingNotAskedForFails) {
  const struct {
    const char* header;
    const char* encoding;
    std::size_t zeros;
  } cases[] = {{"Content-Encoding", "gzip", 0},
               {"Content-Encoding", "gzip", std::size_t(64) << 20},
               {"Content-Encoding", "br", 0},
               {"Transfer-Encoding", "gzip", 0}};
  for (const auto& c : cases) {
    qmtest::HostileServer server({qmtest::HostileServer::Mode::Encoded, 0, "<Downloader><Md5>ab</Md5></Downloader>",
                                  c.zeros, c.encoding, c.header});
    std::string text;
    EXPECT_EQ(HttpGet(server.base() + "/svc/QueryDownloader", text), -1) << c.header << " " << c.encoding;
    EXPECT_TRUE(text.empty()) << text.size() << " bytes taken, " << c.header << " " << c.encoding << " " << c.zeros;
    EXPECT_EQ(server.lastRequest().find("Accept-Encoding"), std::string::npos);
  }
}

TEST_F(HttpGetTest, HugeAnswerIsCutAtTheLimitAndSaysSo) {
  // The error log exists only when its folder does.
  const std::string logFolder = platform::userTempFolder() + "Logs/";
  ASSERT_TRUE(platform::createDirectories(logFolder, 0700));
  FakeReply reply;
  reply.kind = FakeReply::Kind::HugeBody;
  fake_.setReply("/huge", reply);
  const std::size_t before = qmtest::readFile(weblog::errorLogPath()).size();
  std::string text = "x";
  EXPECT_EQ(HttpGet(fake_.base() + "/huge?guid=secret", text), -1);
  EXPECT_EQ(text.size(), 1 + weblog::kMaxKeptBytes);
  // The log keeps earlier runs' lines: only what this request added counts.
  // The cut is written there, without the query that carries the guid.
  const std::string log = qmtest::readFile(weblog::errorLogPath()).substr(before);
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.find("secret"), std::string::npos) << log;
}

TEST_F(HttpGetTest, UrlEncodeKeepsOnlyTheUnreservedBytes) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const auto& [in, out] : {Case{"a b&c", "a+b%26c"}, Case{"Az09-_.~", "Az09-_.~"}, Case{"", ""},
                                Case{"\xe6\x97\xa5/?=%", "%E6%97%A5%2F%3F%3D%25"}}) {
    EXPECT_EQ(weblog::UrlEncode(in), out) << in;
  }
}

}  // namespace
