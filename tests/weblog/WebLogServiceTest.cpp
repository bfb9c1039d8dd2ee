// The web-service side of the client against a recording fake service:
// exact query texts, retry counts, discovery, identity, location.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <thread>

#include "WebLog.h"
#include "WebLogFixture.h"
#include "platform/Registry.h"

namespace {

using platform::registry::Root;
using qmtest::FakeReply;
using weblog::WebLog;

// "XXXXXXXX-XXXX-4XXX-[89AB]XXX-XXXXXXXXXXXX" in upper-case hex.
bool isGuidText(const std::string& text) {
  // The length check comes first because the last line reads positions 14 and 19 directly. 36 is
  // 32 hex digits and four dashes.
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      // The casts matter: the <cctype> functions are undefined for a negative char, which a byte
      // of 0x80 or more is where char is signed.
      if (c != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  // Position 14 opens the third group and holds the version, 4 for a random GUID; position 19
  // opens the fourth and holds the variant, whose top bits 10 leave just 8, 9, A or B.
  return text[14] == '4' && std::string("89AB").find(text[19]) != std::string::npos;
}

class WebLogService : public qmtest::WebLogFixture {
 protected:
  // An ASSERT in a helper leaves only the helper: after a failed write the calling test goes on.
  void storeIdentity(const std::string& guid, const std::string& user) {
    ASSERT_TRUE(platform::registry::writeString(Root::LocalMachine, "SOFTWARE\\GuidGuid13", "guid", guid));
    ASSERT_TRUE(platform::registry::writeString(Root::LocalMachine, "SOFTWARE\\GuidGuid13", "user_id", user));
  }
  // The key is spelt in lower case here and in mixed case in storeIdentity, so these tests also
  // rely on key names matching regardless of case.
  std::optional<std::string> stored(const char* name) {
    return platform::registry::readString(Root::LocalMachine, "software\\guidguid13", name);
  }
};

// No DiscoverService call comes first, so the client must go straight to the fallback base. Ids
// travel as decimal numbers padded to eight digits: 170 becomes 00000170.
TEST_F(WebLogService, QueryDownloaderAsksTheDesignedQueryBelowTheFallbackBase) {
  fake_.setBody("/svc/QueryDownloader", "<answer/>");
  WebLog client;
  const char* answer = nullptr;
  ASSERT_EQ(client.QueryDownloader(&answer, 170, 1033, 123), 0);
  EXPECT_STREQ(answer, "<answer/>");
  const auto requests = fake_.requests();
  ASSERT_EQ(requests.size(), 1u);  // no discovery before it
  EXPECT_EQ(requests[0].target, "/svc/QueryDownloader?LanguageId=00001033&SoftWareID=00000170&SiteID=00000123");
  EXPECT_EQ(requests[0].header("Accept"), "*/*");
  EXPECT_EQ(requests[0].header("Accept-Language"), "zh-cn");
  EXPECT_EQ(requests[0].header("User-Agent"),
            "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)");

  // A language or software id of 0 is refused before anything is sent: the request count stays at
  // 1.
  EXPECT_EQ(client.QueryDownloader(&answer, 170, 0, 123), -1);
  EXPECT_EQ(client.QueryTools(&answer, 0, 1033), -1);
  EXPECT_EQ(fake_.requests().size(), 1u);
}

// How often each operation asks a service that answers 500 (or, for the
// location service, never says "success").
TEST_F(WebLogService, RetryCountsAsDesigned) {
  fake_.setBody("/svc/QueryDownloader", "busy", 500);
  fake_.setBody("/svc/QueryTools", "busy", 500);
  fake_.setBody(kListPath, "busy", 500);
  fake_.setBody("/svc/QueryUser", "busy", 500);
  // This answer is a 200, so the transfer itself succeeds; the lookup fails because the first
  // field is not "success".
  fake_.setBody("/csv", "fail,,,,,,", 200);
  fake_.setBody("/svc/AddUserLog", "", 500);
  fake_.setBody("/svc/ReportLog", "", 500);
  storeIdentity("G", "U");

  WebLog client;
  const char* answer = nullptr;
  EXPECT_EQ(client.QueryDownloader(&answer, 1, 2, 3), -1);
  EXPECT_EQ(client.QueryTools(&answer, 1, 2), -1);
  EXPECT_EQ(client.DiscoverService(), -1);
  // A failed discovery still leaves a usable base, the fallback, and that is where the QueryUser
  // requests counted below arrive.
  EXPECT_EQ(client.serviceBase(), fake_.base() + "/svc");
  EXPECT_EQ(client.QueryUser(), -2);
  EXPECT_EQ(client.LookUpLocation(), -1);
  EXPECT_TRUE(client.country().empty() && client.city().empty() && client.outIp().empty());
  EXPECT_EQ(client.ReportLog(5, "e", "c", "u"), -1);  // looks up the location again first
  struct Expected {
    const char* path;
    std::size_t count;
  };
  // The ten requests to /csv are the sum of both lookups, the direct one and the one inside
  // ReportLog. ReportLog is still sent after its lookup failed, and its own 500 is not tried
  // again.
  for (const auto& [path, count] :
       {Expected{"/svc/QueryDownloader", 3}, Expected{"/svc/QueryTools", 3}, Expected{kListPath, 3},
        Expected{"/svc/QueryUser", 3}, Expected{"/csv", 10}, Expected{"/svc/ReportLog", 1}}) {
    EXPECT_EQ(fake_.countTo(path), count) << path;
  }
}

TEST_F(WebLogService, DiscoveryTakesTheListBodyWithoutItsLineBreak) {
  fake_.setBody(kListPath, fake_.base() + "/found\r\n");
  fake_.setBody("/found/QueryTools", "tools");
  WebLog client;
  ASSERT_EQ(client.DiscoverService(), 0);
  EXPECT_EQ(client.serviceBase(), fake_.base() + "/found");
  const char* answer = nullptr;
  ASSERT_EQ(client.QueryTools(&answer, 7, 1033), 0);
  EXPECT_STREQ(answer, "tools");
  EXPECT_EQ(fake_.requestsTo("/found/QueryTools").at(0).target,
            "/found/QueryTools?LanguageId=00001033&SoftWareID=00000007");

  // A 200 whose body holds no address counts as success, unlike the 500 in the retry test, but the
  // base found before is given up for the fallback.
  fake_.setBody(kListPath, "no address here");
  ASSERT_EQ(client.DiscoverService(), 0);
  EXPECT_EQ(client.serviceBase(), fake_.base() + "/svc");
}

// A 200 answer that breaks off after part of its promised length fails the
// attempt; what the retry hands back is exactly the next, whole answer.
TEST_F(WebLogService, RetryAfterAnAnswerCutShortGivesOnlyTheWholeAnswer) {
  const std::string whole = "<tools>the whole answer</tools>";
  // Atomic because the handler runs on the server's threads while the test thread reads the count.
  std::atomic<int> served{0};
  httplib::Server flaky;
  flaky.Get("/svc/QueryTools", [&](const httplib::Request&, httplib::Response& res) {
    if (served++ > 0) {
      res.set_content(whole, "text/plain");
      return;
    }
    // Promises 1000 bytes, writes the 10 of "<tools>cut" and returns false, which makes httplib
    // drop the connection. The client has then seen a 200 and part of a body, which must not end
    // up in front of the retried answer.
    res.set_content_provider(1000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
      sink.write("<tools>cut", 10);
      return false;
    });
  });
  const int port = flaky.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { flaky.listen_after_bind(); });
  // Waits up to about five seconds for the server to run, so that the client's first attempt is
  // not spent on a server that is still starting.
  for (int i = 0; i < 5000 && !flaky.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  qmtest::ScopedSetting base("service_fallback_url", "http://127.0.0.1:" + std::to_string(port) + "/svc");

  WebLog client;
  const char* answer = nullptr;
  // EXPECT rather than ASSERT from here on: an early return would skip stop and join, and
  // destroying a thread that is still joinable ends the whole program.
  EXPECT_EQ(client.QueryTools(&answer, 7, 1033), 0);
  EXPECT_EQ(served.load(), 2);
  // Building a std::string from a null pointer is undefined, so a missing answer is replaced by a
  // readable text.
  EXPECT_EQ(std::string(answer ? answer : "<none>"), whole);
  flaky.stop();
  thread.join();
}

// With no stored guid and no service to ask, EnsureUser still succeeds: it makes a guid, takes
// 1001 as the user id and writes both to the store.
TEST_F(WebLogService, NewIdentityWhenNothingIsStoredAndTheServiceIsUnreachable) {
  makeEverythingUnreachable();
  WebLog client;
  const char* guid = nullptr;
  const char* user = nullptr;
  ASSERT_EQ(client.EnsureUser(&guid, &user), 0);
  EXPECT_TRUE(isGuidText(guid)) << guid;
  EXPECT_STREQ(user, "1001");
  EXPECT_EQ(stored("guid"), std::string(guid));
  EXPECT_EQ(stored("user_id"), "1001");

  // A second object reads the stored identity back; the service is still
  // away, so it hands back empty texts and leaves the store alone.
  const std::string first = guid;
  WebLog again;
  ASSERT_EQ(again.EnsureUser(&guid, &user), 0);
  EXPECT_STREQ(guid, "");
  EXPECT_STREQ(user, "");
  // Compared with the copy in first, because the second EnsureUser call has overwritten the guid
  // pointer.
  EXPECT_EQ(stored("guid"), first);
  EXPECT_EQ(stored("user_id"), "1001");
}

TEST_F(WebLogService, StoredIdentityIsConfirmedByTheService) {
  storeIdentity("11111111-2222-4333-8444-555555555555", "old");
  fake_.setBody(kListPath, fake_.base() + "/svc");
  fake_.setBody("/svc/QueryUser", "u-42");
  WebLog client;
  const char* guid = nullptr;
  const char* user = nullptr;
  ASSERT_EQ(client.EnsureUser(&guid, &user), 0);
  EXPECT_STREQ(guid, "11111111-2222-4333-8444-555555555555");
  EXPECT_STREQ(user, "u-42");
  EXPECT_EQ(fake_.requestsTo("/svc/QueryUser").at(0).target,
            "/svc/QueryUser?guid=11111111-2222-4333-8444-555555555555");
  // The service's u-42 is handed to the caller but not stored, so the old value must still be
  // there.
  EXPECT_EQ(stored("user_id"), "old");  // only a local identity is written

  // An empty answer: the guid stays, the user id becomes the local one.
  fake_.setBody("/svc/QueryUser", "");
  // Falling back to the local user id also looks up the location, which is why country() is filled
  // below although the test never calls LookUpLocation.
  fake_.setBody("/csv", "success,Japan,a,b,c,Tokyo,203.0.113.9");
  ASSERT_EQ(client.EnsureUser(&guid, &user), 0);
  EXPECT_STREQ(guid, "11111111-2222-4333-8444-555555555555");
  EXPECT_STREQ(user, "1001");
  EXPECT_EQ(stored("user_id"), "1001");
  EXPECT_EQ(client.country(), "Japan");
}

// The user id comes from the network: a line break after it is dropped and
// an "&" in it cannot add a parameter to the log requests.
TEST_F(WebLogService, UserIdFromTheServiceIsTrimmedAndEncodedInTheLogAddresses) {
  storeIdentity("11111111-2222-4333-8444-555555555555", "old");
  fake_.setBody("/csv", "success,C,,,,T,192.0.2.1");
  fake_.setBody("/svc/AddUserLog", "ok");
  fake_.setBody("/svc/ReportLog", "ok");
  const struct {
    const char* answer;
    // userId() gives the trimmed but unencoded text; only the address carries the encoded form.
    // The "&" closing each inAddress proves that the value ends there: a line break left on would
    // show up between the two.
    const char* userId;
    const char* inAddress;
  } cases[] = {{"u123\r\n", "u123", "USER_ID=u123&"}, {"a&b\n", "a&b", "USER_ID=a%26b&"}};
  for (const auto& c : cases) {
    // Both rounds share one fake server, so the earlier requests are cleared to let the checks
    // below expect exactly one per path.
    fake_.clearRequests();
    fake_.setBody("/svc/QueryUser", c.answer);
    WebLog client;
    // Null out-pointers are accepted: the id is then read through userId().
    ASSERT_EQ(client.EnsureUser(nullptr, nullptr), 0);
    EXPECT_EQ(client.userId(), c.userId);
    ASSERT_EQ(client.AddUserLog(10201, 1, "", 170, 1033, 123, "", "", 0, 0), 0) << c.answer;
    ASSERT_EQ(client.ReportLog(170, "", "", ""), 0) << c.answer;
    for (const char* path : {"/svc/AddUserLog", "/svc/ReportLog"}) {
      const auto sent = fake_.requestsTo(path);
      ASSERT_EQ(sent.size(), 1u) << path;
      EXPECT_NE(sent[0].target.find(c.inAddress), std::string::npos) << sent[0].target;
    }
  }
}

TEST_F(WebLogService, LocationFieldsAndTheLogQueryThatCarriesThem) {
  // The location service is a third party: its "&" must not become a
  // parameter of the maker's request.
  fake_.setBody("/csv", "success,New Land&OP_ID=1,r,s,t,Big City,198.51.100.7");
  fake_.setBody("/svc/AddUserLog", "ok");
  WebLog client;
  // Gives the client user id 1001 and fills in the location, so the log query below needs no
  // EnsureUser call.
  ASSERT_EQ(client.CreateLocalIdentity(), 0);
  EXPECT_EQ(client.country(), "New Land&OP_ID=1");
  EXPECT_EQ(client.city(), "Big City");
  EXPECT_EQ(client.outIp(), "198.51.100.7");
  ASSERT_EQ(client.AddUserLog(10202, 1, "data", 170, 1033, 123, "2.5", "a@b.example", 4, 5), 0);
  const auto log = fake_.requestsTo("/svc/AddUserLog");
  ASSERT_EQ(log.size(), 1u);
  // The use time is the only part that depends on the clock.
  const std::string& target = log[0].target;
  // Head and tail pin the text on both sides of the use time. The country's "&OP_ID=1" must come
  // out as %26OP_ID%3D1 inside Location, so that the only OP_ID parameter is the real one,
  // 00010202.
  const std::string head =
      "/svc/AddUserLog?USER_ID=1001&OP_ID=00010202&SoftWareID=00000170&RegEmail=a@b.example&UseTime=";
  const std::string tail =
      "&Location=New+Land%26OP_ID%3D1&City=Big+City&OutIP=198.51.100.7&LanguageId=00001033&Result=00000001"
      "&ResultData=data&SiteID=00000123&CurVersion=2.5&ActivityID=00000004&VersionID=00000005";
  // Stops the test before the subtractions below, which are unsigned and would wrap round on a
  // shorter target.
  ASSERT_GE(target.size(), head.size() + tail.size()) << target;
  EXPECT_EQ(target.substr(0, head.size()), head);
  EXPECT_EQ(target.substr(target.size() - tail.size()), tail);
  const std::string useTime = target.substr(head.size(), target.size() - head.size() - tail.size());
  EXPECT_EQ(useTime.find_first_not_of("0123456789"), std::string::npos) << useTime;
  // An operation id of 0 is refused without a request, so the count stays at 1.
  EXPECT_EQ(client.AddUserLog(0, 1, "", 170, 1, 1, "", "", 0, 0), -1);
  EXPECT_EQ(fake_.countTo("/svc/AddUserLog"), 1u);
}

// No identity was set up, so USER_ID goes out empty and the report is sent all the same. OutIP is
// the last field of the /csv answer, which ReportLog fetches by itself.
TEST_F(WebLogService, ReportLogEncodesItsContent) {
  fake_.setBody("/csv", "success,C,,,,T,192.0.2.1");
  fake_.setBody("/svc/ReportLog", "ok");
  WebLog client;
  ASSERT_EQ(client.ReportLog(170, "x@y.example", "a b&c", "up1"), 0);
  EXPECT_EQ(
      fake_.requestsTo("/svc/ReportLog").at(0).target,
      "/svc/ReportLog?USER_ID=&SoftWareID=00000170&Email=x@y.example&OutIP=192.0.2.1&Content=a+b%26c&UploadID=up1");
}

TEST_F(WebLogService, DoNotTrackKeepsLocationLogsAndHitsHome) {
  // Set over the fixture's noTrack_, which keeps the variable unset for the other tests.
  qmtest::ScopedEnv noTrack("DO_NOT_TRACK", "1");
  fake_.setBody("/csv", "success,C,,,,T,192.0.2.1");
  fake_.setBody("/svc/AddUserLog", "ok");
  fake_.setBody("/svc/ReportLog", "ok");
  fake_.setBody("/svc/QueryDownloader", "<a/>");
  WebLog client;
  EXPECT_EQ(client.LookUpLocation(), -1);
  EXPECT_EQ(client.ReportLog(170, "", "x", ""), -1);
  // The local identity is still made when opted out; it just comes without a location.
  EXPECT_EQ(client.CreateLocalIdentity(), 0);
  EXPECT_EQ(client.AddUserLog(1, 1, "", 170, 1, 1, "", "", 0, 0), -1);
  EXPECT_EQ(client.SendEventHit("UA-1", "Downloader", "1.0", "c", "a", "", "&cd1=x"), -1);
  const char* answer = nullptr;
  EXPECT_EQ(client.QueryDownloader(&answer, 1, 2, 3), 0);  // the configuration still comes
  const auto requests = fake_.requests();
  // The total over all paths is the real check: a call could return -1 and still have sent
  // something.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/svc/QueryDownloader");
}

// Opted out, the stored identity is handed out as it is: the question to
// the service would carry the machine's guid.
TEST_F(WebLogService, DoNotTrackSendsNoRequestThatCarriesTheGuid) {
  qmtest::ScopedEnv noTrack("DO_NOT_TRACK", "1");
  storeIdentity("11111111-2222-4333-8444-555555555555", "u-7");
  fake_.setBody(kListPath, fake_.base() + "/svc");
  // The service stands ready with another user id, so if the client did ask, u-42 would replace
  // u-7 below.
  fake_.setBody("/svc/QueryUser", "u-42");
  WebLog client;
  const char* guid = nullptr;
  const char* user = nullptr;
  ASSERT_EQ(client.EnsureUser(&guid, &user), 0);
  EXPECT_STREQ(guid, "11111111-2222-4333-8444-555555555555");
  EXPECT_STREQ(user, "u-7");
  EXPECT_EQ(fake_.countTo("/svc/QueryUser"), 0u);
  // Other requests, such as one for the service list, are allowed here as long as none carries the
  // guid; its first group is enough to recognise it.
  for (const auto& request : fake_.requests()) {
    EXPECT_EQ(request.target.find("11111111"), std::string::npos) << request.target;
  }
}

}  // namespace
