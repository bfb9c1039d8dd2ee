// The shared library as another program sees it: loaded with dlopen, only
// the three plain C names visible, the object used through its slots.
// The library has its own copy of the platform layer, so settings reach it
// through the environment (QM_...), not through in-process overrides.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "FakeServices.h"
#include "TestSupport.h"
#include "weblog/IWebLog.h"

namespace {

using CreateFn = IWebLog* (*)();
using DestroyFn = void (*)(IWebLog*);
using NsisFn = int (*)(int, int, int, int);

// Members are built before SetUp runs, so the environment already points at the fake server when
// the library is loaded and first reads its settings.
class Exports : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves every symbol during the load, so an unresolved function fails here and not
    // in the middle of a test. RTLD_LOCAL keeps the library's names out of lookups made by
    // libraries loaded later.
    library_ = ::dlopen(QM_WEBLOG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << ::dlerror();
    create_ = reinterpret_cast<CreateFn>(::dlsym(library_, "CreateExportObj"));
    destroy_ = reinterpret_cast<DestroyFn>(::dlsym(library_, "DestroyExportObj"));
    nsis_ = reinterpret_cast<NsisFn>(::dlsym(library_, "NSISLog"));
    ASSERT_TRUE(create_ && destroy_ && nsis_);
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT in SetUp, when the handle may still be null.
    if (library_) ::dlclose(library_);
  }

  // Keep the folders and the server ahead of the ScopedEnv members: their initialisers call
  // registryFolder() and base(), and members are built in the order of declaration.
  qmtest::IsolatedUserFolders folders_;
  qmtest::FakeServices fake_;
  qmtest::ScopedEnv registry_{"QM_REGISTRY_DIR", folders_.registryFolder()};
  qmtest::ScopedEnv list_{"QM_SERVICE_LIST_URL", fake_.base() + "/list.txt"};
  qmtest::ScopedEnv fallback_{"QM_SERVICE_FALLBACK_URL", fake_.base() + "/svc"};
  qmtest::ScopedEnv location_{"QM_LOCATION_URL", fake_.base() + "/csv"};
  qmtest::ScopedEnv collect_{"QM_COLLECT_URL", fake_.base() + "/collect"};
  qmtest::ScopedEnv noTrack_{"DO_NOT_TRACK", std::nullopt};
  void* library_ = nullptr;
  CreateFn create_ = nullptr;
  DestroyFn destroy_ = nullptr;
  NsisFn nsis_ = nullptr;
};

TEST_F(Exports, OnlyThePlainNamesAreVisible) {
  EXPECT_EQ(::dlsym(library_, "_ZN6weblog7HttpGetERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERS5_"),
            nullptr);
  EXPECT_EQ(::dlsym(library_, "_ZN8platform7settingB5cxx11ESt17basic_string_viewIcSt11char_traitsIcEES3_"), nullptr);
  destroy_(nullptr);  // ignored
}

TEST_F(Exports, ObjectAnswersThroughItsSlots) {
  // No reply is set for /list.txt, which therefore answers 404, so the /svc address can come only
  // from the fallback setting.
  fake_.setBody("/svc/QueryDownloader", "<cfg/>");
  fake_.setBody("/collect", qmtest::FakeServices::kGifBody);
  IWebLog* client = create_();
  ASSERT_NE(client, nullptr);
  const char* answer = nullptr;
  EXPECT_EQ(client->QueryDownloader(&answer, 170, 1033, 123), 0);
  EXPECT_STREQ(answer, "<cfg/>");
  EXPECT_EQ(client->SendEventHit("UA-1", "Downloader", "1.0", "c", "a", "", "&cd1=1"), 0);
  // The empty action is refused with -2 before anything is sent, which is why one request to
  // /collect is expected below after two calls.
  EXPECT_EQ(client->SendEventHit("UA-1", "Downloader", "1.0", "c", "", "", "&cd1=1"), -2);
  destroy_(client);
  EXPECT_EQ(fake_.countTo("/svc/QueryDownloader"), 1u);
  EXPECT_EQ(fake_.countTo("/collect"), 1u);
}

TEST_F(Exports, NsisLogReturnsAtOnceAndLogsInTheBackground) {
  fake_.setBody("/list.txt", fake_.base() + "/svc\n");
  // The second field comes back as Location, the sixth as City and the seventh as OutIP.
  fake_.setBody("/csv", "success,Norway,a,b,c,Oslo,192.0.2.44");
  fake_.setBody("/svc/AddUserLog", "ok");
  EXPECT_EQ(nsis_(10202, 170, 1033, 123), 0);
  // The call returns before the request is known to have arrived, so wait for the server to record
  // it before reading it.
  ASSERT_TRUE(fake_.waitForCount("/svc/AddUserLog", 1));
  const std::string target = fake_.requestsTo("/svc/AddUserLog").at(0).target;
  // rfind with position 0 is a prefix test. Numbers are padded to eight decimal digits, so 10202
  // becomes 00010202. The value of UseTime varies and falls between this check and the next.
  EXPECT_EQ(target.rfind("/svc/AddUserLog?USER_ID=1001&OP_ID=00010202&SoftWareID=00000170&RegEmail=&UseTime=", 0), 0u)
      << target;
  EXPECT_NE(target.find("&Location=Norway&City=Oslo&OutIP=192.0.2.44&LanguageId=00001033&Result=00000001&ResultData="
                        "&SiteID=00000123&CurVersion=&ActivityID=00000000&VersionID=00000000"),
            std::string::npos)
      << target;
}

}  // namespace
