// The library's only exported names. Everything else in the library is
// hidden (compiled with hidden visibility, and the version script keeps
// only these three).
#include <curl/curl.h>

#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "WebLog.h"

namespace {

// NSISLog's objects are never released (their threads may outlive any
// caller); they stay reachable here, in a list that is never destroyed
// either, so leak checkers see them as kept.
std::mutex nsisClientsLock;
std::vector<IWebLog*>& nsisClients() {
  static auto* const clients = new std::vector<IWebLog*>;
  return *clients;
}

void nsisLogThread(IWebLog* client, int opId, int softwareId, int languageId, int siteId) {
  bool identified = false;
  for (int call = 0; call < 3 && !identified; ++call) {
    const char* guid = nullptr;
    const char* userId = nullptr;
    client->EnsureUser(&guid, &userId);
    identified = (guid && *guid) || (userId && *userId);
  }
  if (!identified) return;
  client->AddUserLog(opId, 1, "", softwareId, languageId, siteId, "", "", 0, 0);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) IWebLog* CreateExportObj() {
  // Thread-safe in the libcurl of this platform; calling it here spares
  // the host program from having to.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  return new (std::nothrow) weblog::WebLog();
}

__attribute__((visibility("default"))) void DestroyExportObj(IWebLog* obj) {
  delete static_cast<weblog::WebLog*>(obj);
}

__attribute__((visibility("default"))) int NSISLog(int opId, int softwareId, int languageId, int siteId) {
  IWebLog* client = CreateExportObj();
  if (!client) return 0;
  {
    const std::lock_guard<std::mutex> guard(nsisClientsLock);
    nsisClients().push_back(client);
  }
  // The four numbers travel with the thread: two quick calls must not see
  // each other's numbers.
  try {
    std::thread(nsisLogThread, client, opId, softwareId, languageId, siteId).detach();
  } catch (const std::system_error&) {
    // No thread, no log line: the caller is never told, as with a failed request.
  }
  return 0;
}

}  // extern "C"
