#include "config/CConfigure.h"

#include <tinyxml2.h>

#include <cstdio>
#include <ctime>
#include <limits>
#include <string_view>

#include "log/Log.h"
#include "platform/Folders.h"
#include "platform/Text.h"

namespace {

// Appends one time-stamped line to the trace file, if it is open. The trace
// only helps support read a run: a line it cannot take is let go.
void traceLine(std::FILE* file, const char* what, const int* result) {
  if (!file) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string line =
      platform::formatText("%.4d-%.2d-%.2d %.2d:%.2d:%.2d GetDownloaderInfo%s", local.tm_year + 1900, local.tm_mon + 1,
                           local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, what);
  if (result) line += " " + std::to_string(*result);
  line += '\n';
  (void)std::fputs(line.c_str(), file);
  (void)std::fflush(file);
}

void setIntFromText(const tinyxml2::XMLElement* element, std::int32_t& field) {
  const auto value = platform::parseLeadingInt64(element->GetText() ? element->GetText() : "");
  if (value && *value >= std::numeric_limits<std::int32_t>::min() &&
      *value <= std::numeric_limits<std::int32_t>::max()) {
    field = static_cast<std::int32_t>(*value);
  }
}

std::string elementText(const tinyxml2::XMLElement* element) {
  return platform::toValidUtf8(element->GetText() ? element->GetText() : "");
}

}  // namespace

CConfigure::CConfigure(std::int32_t downloaderId, std::int32_t languageId, std::int32_t siteId, ServiceClientPtr client)
    : Downloader_id(downloaderId), Site_id(siteId), Language_id(languageId), client_(std::move(client)) {}

int CConfigure::getDownloaderInfo() {
  const std::string tracePath = platform::userTempFolder() + "QM_GetDownloaderInfo.log";
  std::FILE* trace = platform::userTempFolder().empty() ? nullptr : std::fopen(tracePath.c_str(), "a");
  traceLine(trace, "...", nullptr);

  const char* answer = nullptr;
  int result = -1;
  if (client_) result = client_->QueryDownloader(&answer, Downloader_id, Language_id, Site_id);

  traceLine(trace, " return", &result);
  if (trace) (void)std::fclose(trace);  // the trace's lines are flushed already
  answer_ = (result == 0) ? answer : nullptr;
  return 1;
}

int CConfigure::loadFromAnswer() {
  if (!answer_) {
    LoadState = kNotLoaded;
    return 0;
  }
  const std::string_view answer(answer_);
  // Exactly 1048576 bytes still pass; one more is refused before the parser builds a tree from it.
  if (answer.size() > kMaxAnswerBytes) {
    QMLOG << " Configure answer refused, too large: " << answer.size() << " bytes";
    LoadState = kNotLoaded;
    return 0;
  }
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  doc.Parse(answer.data(), answer.size());
  const tinyxml2::XMLElement* root = doc.Error() ? nullptr : doc.RootElement();
  if (!root) {
    LoadState = kNotLoaded;
    return 0;
  }
  // Direct children of the root are read and unknown names skipped. A field the answer does not
  // name keeps its value, and when a text element comes twice the last one wins.
  for (const auto* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string_view name = e->Name();
    if (name == "Downloader_id") {
      setIntFromText(e, Downloader_id);
    } else if (name == "Software_id") {
      setIntFromText(e, Software_id);
    } else if (name == "Site_id") {
      setIntFromText(e, Site_id);
    } else if (name == "Downloader_type") {
      setIntFromText(e, Downloader_type);
    } else if (name == "Filesize") {
      // 64 bits wide, unlike the ids, so the size of a setup beyond 2 GB fits.
      if (auto v = platform::parseLeadingInt64(e->GetText() ? e->GetText() : "")) Filesize = *v;
    } else if (name == "Software_name") {
      Software_name = platform::truncateUtf16(elementText(e), kMaxSoftwareNameUnits);
    } else if (name == "Software_version") {
      Software_version = elementText(e);
    } else if (name == "Process_name") {
      Process_name = elementText(e);
    } else if (name == "Install_url") {
      Install_url = elementText(e);
    } else if (name == "Download_url") {
      Download_url = elementText(e);
    } else if (name == "Banner_url") {
      Banner_url = elementText(e);
    } else if (name == "Licensefile_url") {
      Licensefile_url = elementText(e);
    } else if (name == "Md5") {
      Md5 = elementText(e);
    } else if (name == "Extra_download_url") {
      Extra_download_url = elementText(e);
    } else if (name == "Cnet_download_url") {
      Cnet_download_url = elementText(e);
    } else if (name == "Md5_extra") {
      Md5_extra = elementText(e);
    }
  }
  LoadState = kLoaded;
  LoadOrigin = kOriginServer;
  buildDownloadUrls();
  return 1;
}

int CConfigure::loadFromSkin(const ILabelSource& labels) {
  // Reset first, so that a missing label leaves these fields blank rather than filled from an
  // earlier load. Downloader_id, Site_id and Language_id are not reset: without a label they keep
  // the number they had.
  LoadState = kNotLoaded;
  LoadOrigin = kOriginNothing;
  Filesize = 0;
  Software_id = 0;
  Software_name.clear();
  Software_version.clear();
  Download_url.clear();
  Md5.clear();
  Process_name.clear();
  Install_url.clear();
  Banner_url.clear();
  Licensefile_url.clear();
  DownloadUrls.clear();

  const auto text = [&](const char* name) -> std::optional<std::string> {
    auto value = labels.labelText(name);
    if (!value) QMLOG << " [Missing Label]: " << name;
    return value;
  };
  const auto setInt = [&](const char* name, std::int32_t& field) {
    // A label that is present overwrites the field whatever its text, where setIntFromText() can
    // keep the old number.
    if (auto t = text(name)) field = platform::toInt32OrZero(*t);
  };
  const auto setText = [&](const char* name, std::string& field) {
    if (auto t = text(name)) field = platform::toValidUtf8(*t);
  };

  setInt("Downloader_id", Downloader_id);
  setInt("Software_id", Software_id);
  setInt("Site_id", Site_id);
  setInt("Language_id", Language_id);
  setText("Software_name", Software_name);
  setText("Software_version", Software_version);
  setText("Process_name", Process_name);
  setText("Install_url", Install_url);
  setText("Download_url", Download_url);
  setText("Extra_download_url", Extra_download_url);
  setText("Banner_url", Banner_url);
  setText("Licensefile_url", Licensefile_url);
  setText("Md5", Md5);
  if (auto t = text("Filesize")) Filesize = platform::toInt64OrZero(*t);
  setText("Md5_extra", Md5_extra);
  setText("Cnet_download_url", Cnet_download_url);

  LoadState = kLoaded;
  LoadOrigin = kOriginSkin;
  // No label is read for the type, so it goes back to its default and a value from a server answer
  // does not linger.
  Downloader_type = 3;
  buildDownloadUrls();
  return 1;
}

void CConfigure::buildDownloadUrls() {
  // Emptied so that a second load does not pile up addresses. The same address in both fields
  // gives two entries.
  DownloadUrls.clear();
  if (!Download_url.empty()) DownloadUrls.push_back(Download_url);
  if (!Extra_download_url.empty()) DownloadUrls.push_back(Extra_download_url);
}

int CConfigure::printContent() const {
  // Goes by LoadOrigin, not LoadState: a refused answer leaves the origin as it was.
  if (LoadOrigin == kOriginSkin) {
    QMLOG << " Configure Load From File! ";
  } else if (LoadOrigin == kOriginServer) {
    QMLOG << " Configure Load From XML! ";
  } else {
    QMLOG << " Configure Load From Nothing! ";
  }
  QMLOG << " [File ContentLength]: " << Filesize;
  QMLOG << " [Downloader Id]: " << Downloader_id;
  QMLOG << " [SoftWare Id]: " << Software_id;
  QMLOG << " [Site Id]: " << Site_id;
  QMLOG << " [Language Id]: " << Language_id;
  QMLOG << " [Software Name]: " << Software_name;
  QMLOG << " [Software Version]: " << Software_version;
  QMLOG << " [Remote Path]: " << Download_url;
  QMLOG << " [MD5 String]: " << Md5;
  QMLOG << " [Process Name]: " << Process_name;
  QMLOG << " [Install Url]: " << Install_url;
  QMLOG << " [Banner Url]: " << Banner_url;
  QMLOG << " [Licensefile Url]: " << Licensefile_url;
  QMLOG << " [Extra Download Url]: " << Extra_download_url;
  QMLOG << " [Cnet Download Url]: " << Cnet_download_url;
  QMLOG << " [MD5 Extra String]: " << Md5_extra;
  return 1;
}
