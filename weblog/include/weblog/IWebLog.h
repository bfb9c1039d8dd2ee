// The service client interface exported by the weblog library. The slot
// order of the virtual operations is part of the library's binary interface:
// never reorder, insert or remove.
//
// Texts are narrow (UTF-8); an "out" text points into the client object and
// stays valid until the next call of the same operation on that object.
// One object is used from one thread at a time, except SendEventHit (see the
// implementation's notes).
#pragma once

class IWebLog {
 public:
  virtual int AddUserLog(int opId, int result, const char* resultData, int softwareId, int languageId, int siteId,
                         const char* curVersion, const char* regEmail, int activityId, int versionId) = 0;
  virtual int EnsureUser(const char** guid, const char** userId) = 0;
  virtual int QueryTools(const char** answer, int softwareId, int languageId) = 0;
  virtual int QueryDownloader(const char** answer, int softwareId, int languageId, int siteId) = 0;
  virtual int ReportLog(int softwareId, const char* email, const char* content, const char* uploadId) = 0;
  virtual int SendEventHit(const char* tid, const char* appName, const char* appVersion, const char* category,
                           const char* action, const char* label, const char* customDimensions) = 0;

 protected:
  // Objects are released with DestroyExportObj, never with delete.
  ~IWebLog() = default;
};

extern "C" {
IWebLog* CreateExportObj();
void DestroyExportObj(IWebLog* obj);
int NSISLog(int opId, int softwareId, int languageId, int siteId);
}
