// The recording server as a download mirror (Reply::Kind::File): ranges are
// answered as HTTP says, from the shared copy or through the library, and
// the engine downloads a file of an odd size in several segments from it.
#include <gtest/gtest.h>
#include <httplib.h>

#include "FakeServices.h"
#include "TestContent.h"
#include "TestSupport.h"
#include "engine/CDownLoadImpl.h"
#include "events/IEventSink.h"

namespace {

TEST(FakeServicesFile, RangesAreAnsweredAsHttpSays) {
  const std::string bytes = qmtest::patternContent(3 * 1048576 + 5);
  const auto size = static_cast<long long>(bytes.size());
  qmtest::FakeServices server;
  qmtest::FakeReply file;
  file.kind = qmtest::FakeReply::Kind::File;
  file.body = bytes;
  server.setReply("/f.exe", std::move(file));

  const struct {
    std::string range;
    int status;
    bool rangeHeader;  // Content-Range names exactly the slice
    long long from;    // expected slice of the file
    long long length;
  } cases[] = {
      {"", 200, false, 0, size},
      {"bytes=0-1048575", 206, true, 0, 1048576},
      {"bytes=1048576-", 206, true, 1048576, size - 1048576},
      {"bytes=-10", 206, true, size - 10, 10},
      // Clamped; the library's Content-Range keeps the asked end (one past
      // the file), though its body is the clamped slice.
      {"bytes=" + std::to_string(size - 10) + "-" + std::to_string(size), 206, false, size - 10, 10},
      {"bytes=" + std::to_string(size) + "-" + std::to_string(size + 9), 416, false, 0, 0},
  };
  httplib::Client client("127.0.0.1", server.port());
  for (const auto& c : cases) {
    httplib::Headers headers;
    if (!c.range.empty()) headers.emplace("Range", c.range);
    const auto res = client.Get("/f.exe", headers);
    ASSERT_TRUE(res) << c.range;
    EXPECT_EQ(res->status, c.status) << c.range;
    if (c.status != 416) {
      EXPECT_EQ(res->body, bytes.substr(static_cast<std::size_t>(c.from), static_cast<std::size_t>(c.length)))
          << c.range;
    }
    if (c.rangeHeader) {
      EXPECT_EQ(
          res->get_header_value("Content-Range"),
          "bytes " + std::to_string(c.from) + "-" + std::to_string(c.from + c.length - 1) + "/" + std::to_string(size))
          << c.range;
    }
  }
}

TEST(FakeServicesFile, TheEngineDownloadsItInSegments) {
  qmtest::IsolatedUserFolders folders;
  const std::string bytes = qmtest::patternContent(3 * 1048576 + 5);
  qmtest::FakeServices server;
  qmtest::FakeReply file;
  file.kind = qmtest::FakeReply::Kind::File;
  file.body = bytes;
  server.setReply("/f.exe", std::move(file));
  const std::string setup = folders.root().path() + "f.exe";
  CNullEventSink events;
  EXPECT_EQ(CDownLoadImpl().SuperDownloadFile(server.base() + "/f.exe", setup, events, nullptr),
            DownloadResult::kComplete);
  EXPECT_EQ(qmtest::readFile(setup), bytes);
  std::size_t ranged = 0;
  for (const auto& r : server.requestsTo("/f.exe")) ranged += r.method == "GET" && !r.header("Range").empty();
  EXPECT_GE(ranged, 3u);  // 1 MiB segments, the remainder joined to the last
}

}  // namespace
