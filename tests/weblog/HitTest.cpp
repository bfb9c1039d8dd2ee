// The analytics hit: payload order and encoding, the answer rules, the
// client id and its adapter choice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "ClientId.h"
#include "ErrorLog.h"
#include "WebLog.h"
#include "WebLogFixture.h"
#include "platform/Folders.h"
#include "platform/MachineInfo.h"

namespace {

using qmtest::FakeReply;
using weblog::WebLog;

class Hit : public qmtest::WebLogFixture {};

TEST_F(Hit, PayloadFieldsInOrderAndIntactAfterDecoding) {
  WebLog client;
  // These dimensions are already form-encoded and must be sent as they are. Encoding them a second
  // time would make cd4 decode to "A+%26+B" instead of "A & B". The action "a b&c" is passed plain
  // and has to be encoded by the client.
  const std::string dimensions = "&cd1=2.5.0.1&cd2=SEO&cd3=0&cd4=A+%26+B";
  ASSERT_EQ(client.SendEventHit("UA-00000000-1", "Downloader", "2.5.0.1", "Other", "a b&c", "", dimensions.c_str()), 0);
  const auto hits = fake_.requestsTo("/collect");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].method, "POST");
  // Comparing a vector of pairs checks the order of the fields as well as their values, and an
  // extra or repeated field fails too.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"v", "1"},         {"tid", "UA-00000000-1"}, {"cid", weblog::GetClientId()},
      {"t", "event"},     {"ec", "Other"},          {"ea", "a b&c"},
      {"el", ""},         {"an", "Downloader"},     {"av", "2.5.0.1"},
      {"cd1", "2.5.0.1"}, {"cd2", "SEO"},           {"cd3", "0"},
      {"cd4", "A & B"}};
  EXPECT_EQ(qmtest::formFields(hits[0].body), expected);
  // formFields reads "el" and "el=" alike, so the raw body is searched to prove that an empty
  // label is still sent with its equals sign.
  EXPECT_NE(hits[0].body.find("&el=&an="), std::string::npos);
}

TEST_F(Hit, AnswerRules) {
  struct Case {
    int status;
    std::string body;
    int expected;
  };
  WebLog client;
  // Success needs both status 200 and the GIF body. Status 200 with other content gives -3, while
  // an empty body or another status gives -1, even when the GIF is present.
  for (const auto& [status, body, expected] :
       {Case{200, qmtest::FakeServices::kGifBody, 0}, Case{200, "<html>ok</html>", -3}, Case{200, "", -1},
        Case{500, qmtest::FakeServices::kGifBody, -1}, Case{204, "", -1}}) {
    fake_.setBody("/collect", body, status);
    EXPECT_EQ(client.SendEventHit("UA-1", "Downloader", "1", "c", "a", "l", "&cd1=1"), expected) << status << body;
  }
  // Every required text missing in turn: nothing is sent.
  fake_.clearRequests();
  const char* args[7] = {"UA-1", "Downloader", "1", "c", "a", "l", "&cd1=1"};
  // Index 5 is left out because the label may be empty, as other tests here rely on.
  for (int missing : {0, 1, 2, 3, 4, 6}) {
    const char* a[7];
    std::copy(std::begin(args), std::end(args), a);
    // Even positions become empty strings and odd ones null, so both forms of a missing text are
    // tried: 0, 2, 4 and 6 are empty, 1 and 3 are null.
    a[missing] = missing % 2 ? nullptr : "";
    EXPECT_EQ(client.SendEventHit(a[0], a[1], a[2], a[3], a[4], a[5], a[6]), -2) << missing;
  }
  EXPECT_EQ(fake_.countTo("/collect"), 0u);
}

TEST_F(Hit, UnreachableCollectorFailsWithOneErrorLine) {
  ASSERT_TRUE(platform::createDirectories(platform::ownProgramFolder() + "Logs/"));
  qmtest::ScopedSetting dead("collect_url", "http://127.0.0.1:" + std::to_string(qmtest::closedPort()) + "/collect");
  // The log may already hold lines, so its size is noted and only text added after this point is
  // examined.
  const std::size_t before = qmtest::readFile(weblog::errorLogPath()).size();
  WebLog client;
  EXPECT_EQ(client.SendEventHit("UA-1", "Downloader", "1", "c", "a", "", "&cd1=1"), -1);
  // Other test programs beside this one may add lines of their own meanwhile.
  const std::string added = qmtest::readFile(weblog::errorLogPath()).substr(before);
  const std::size_t at = added.find("] Failed to perform request [7]\n");
  ASSERT_NE(at, std::string::npos) << added;
  // Searching backwards from the message finds the bracket that opens its own time stamp, even if
  // other lines were added before it. With the bracket at 0 and the match at 20, the stamp is the
  // 19 characters from 1.
  const std::size_t open = added.rfind('[', at);
  ASSERT_NE(open, std::string::npos) << added;
  const std::string stamp = added.substr(open + 1, at - open - 1);  // year/month/day-hour:minute:second
  EXPECT_EQ(stamp.find_first_not_of("0123456789/-:"), std::string::npos) << stamp;
  EXPECT_EQ(std::count(stamp.begin(), stamp.end(), '/'), 2) << stamp;
}

TEST_F(Hit, SilentCollectorCostsAtMostTheHitLimit) {
  qmtest::ScopedSetting limit("test_analytics_hit_timeout_ms", "400");
  FakeReply reply;
  // The server would hold this answer far longer than the 400 ms limit, so returning within 5
  // seconds shows that the client gave up by itself. The wide margin allows for a slow machine.
  reply.kind = FakeReply::Kind::Stall;
  fake_.setReply("/collect", reply);
  WebLog client;  // limits are set when the transfer is prepared
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.SendEventHit("UA-1", "Downloader", "1", "c", "a", "", "&cd1=1"), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The client has given up, but the server's handler is still waiting and has to be let go.
  fake_.releaseStalls();
}

TEST_F(Hit, CookiesAreKeptInTheUsersTemporaryFolder) {
  FakeReply reply;
  reply.body = qmtest::FakeServices::kGifBody;
  reply.headers = {{"Set-Cookie", "visitor=abc; Path=/; Max-Age=3600"}};
  fake_.setReply("/collect", reply);
  {
    // The inner scope destroys the client before the cookie file is read below, so the file need
    // not be written until then.
    WebLog client;
    ASSERT_EQ(client.SendEventHit("UA-1", "Downloader", "1", "c", "a", "", "&cd1=1"), 0);
    ASSERT_EQ(client.SendEventHit("UA-1", "Downloader", "1", "c", "b", "", "&cd1=1"), 0);
  }
  // The first answer sets the cookie, so the second request, index 1, is the one that must return
  // it. Only the name and value go back, without Path or Max-Age.
  EXPECT_EQ(fake_.requestsTo("/collect").at(1).header("Cookie"), "visitor=abc");
  const std::string jar = platform::userTempFolder() + "cloud";
  EXPECT_EQ(platform::userTempFolder(), folders_.tempFolder());
  EXPECT_NE(qmtest::readFile(jar).find("visitor"), std::string::npos);
}

TEST(ClientId, MachineIdShape) {
  // 16 hex digits of processor information, then up to 8 of the file-system id.
  const std::string id = weblog::GetMachineId();
  EXPECT_TRUE(id.size() > 16 && id.size() <= 24) << id;
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
  const std::string client = weblog::GetClientId();
  // The client id must begin with the machine id; what follows depends on the machine and is not
  // checked.
  EXPECT_EQ(client.rfind(weblog::GetMachineId(), 0), 0u);
}

TEST(ClientId, FirstPciOrWirelessAdapterWithSixBytes) {
  using platform::NetworkAdapter;
  const std::vector<std::uint8_t> mac1 = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
  const std::vector<std::uint8_t> mac2 = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01};
  const std::vector<std::uint8_t> longAddress = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    std::vector<NetworkAdapter> adapters;
    std::string expected;
  };
  // The first suitable adapter in list order wins, with no preference for PCI over wireless, as
  // the wlan0 case before enp3s0 shows. An address that is not six bytes long is passed over even
  // on a PCI adapter. The text is upper-case hex without separators, keeping leading zeros.
  const std::vector<Case> cases = {
      {{}, ""},
      {{{"lo", {0, 0, 0, 0, 0, 0}, false, false}, {"usb0", mac2, false, false}}, ""},  // virtual and USB only
      {{{"usb0", mac2, false, false}, {"enp3s0", mac1, true, false}}, "001A2B3C4D5E"},
      {{{"wlan0", mac2, false, true}, {"enp3s0", mac1, true, false}}, "DEADBEEF0001"},
      {{{"ib0", longAddress, true, false}, {"wlan0", mac2, false, true}}, "DEADBEEF0001"},
  };
  for (const auto& c : cases) EXPECT_EQ(weblog::adapterAddressText(c.adapters), c.expected);
}

TEST(ClientId, AdapterKindFromSysfs) {
  qmtest::TempDir sys;
  // A small copy of the sysfs layout stands in for the real one, so the result does not depend on
  // the machine's hardware.
  const std::string net = sys.path() + "class/net/";
  ASSERT_TRUE(platform::createDirectories(sys.path() + "bus/pci"));
  ASSERT_TRUE(platform::createDirectories(sys.path() + "bus/usb"));
  for (const char* name : {"eth0", "usb0", "wlan0"}) ASSERT_TRUE(platform::createDirectories(net + name + "/device"));
  // The bus is told by where device/subsystem points: a link to bus/pci makes eth0 a PCI adapter,
  // one to bus/usb does not. The device folders must exist before the links are made.
  ASSERT_EQ(::symlink((sys.path() + "bus/pci").c_str(), (net + "eth0/device/subsystem").c_str()), 0);
  ASSERT_EQ(::symlink((sys.path() + "bus/usb").c_str(), (net + "usb0/device/subsystem").c_str()), 0);
  // A wireless folder marks the adapter as wireless. wlan0 has no subsystem link, so it must not
  // count as PCI.
  ASSERT_TRUE(platform::createDirectories(net + "wlan0/wireless"));
  struct Case {
    const char* name;
    bool pci;
    bool wireless;
  };
  // The name "../.." would lead from class/net/ back to the top of the temporary tree and must be
  // classed as neither kind.
  for (const auto& [name, pci, wireless] : {Case{"eth0", true, false}, Case{"usb0", false, false},
                                            Case{"wlan0", false, true}, Case{"../..", false, false}}) {
    platform::NetworkAdapter adapter{name, {}, false, false};
    platform::classifyAdapter(net, adapter);
    EXPECT_EQ(adapter.pci, pci) << name;
    EXPECT_EQ(adapter.wireless, wireless) << name;
  }
  // The real list: every entry named, loopback included.
  const auto adapters = platform::networkAdapters();
  // Only loopback is looked for, since the other adapters differ between machines.
  EXPECT_TRUE(std::any_of(adapters.begin(), adapters.end(), [](const auto& a) { return a.name == "lo"; }));
}

}  // namespace
