#include "install/CPreInstallChecks.h"

#include "brand/Brand.h"
#include "config/CConfigure.h"
#include "events/EventCatalogue.h"
#include "events/IEventSink.h"
#include "install/IInstallView.h"
#include "install/InstallFolder.h"
#include "install/MessageKind.h"
#include "log/Log.h"
#include "platform/DiskSpace.h"
#include "platform/Folders.h"
#include "platform/ProcessList.h"
#include "platform/Registry.h"
#include "platform/ServiceControl.h"

CPreInstallChecks::CPreInstallChecks(const CConfigure& config, IInstallView& view, IEventSink& events,
                                     FreeSpaceProbe freeSpace)
    : config_(config), view_(view), events_(events), freeSpace_(std::move(freeSpace)) {
  // Calling an empty std::function throws, so the default is filled in here and checkFreeSpace can
  // call the probe without a test.
  if (!freeSpace_) freeSpace_ = platform::availableDiskBytes;
}

bool CPreInstallChecks::AppIsRunning() {
  const auto processes = platform::listProcesses();
  if (!processes) return false;
  for (const platform::ProcessEntry& p : *processes) {
    // The first match ends the scan, so several running copies still give one message box.
    if (p.exeName == config_.Process_name) {
      QMLOG << p.exeName << "," << config_.Process_name << "ID:" << p.pid;
      view_.ShowMessage(MessageKind::kAppExist);
      return false;
    }
  }
  return true;
}

bool CPreInstallChecks::checkFreeSpace(const std::string& folder) {
  const std::optional<std::uint64_t> free = freeSpace_(folder);
  // The comparison is strict: exactly 314572800 bytes free is refused. A folder whose space cannot
  // be measured gets the same message as a full disk.
  if (free && *free > kMinimumFreeBytes) return true;
  view_.ShowMessage(MessageKind::kNoEnoughSpace);
  return false;
}

bool CPreInstallChecks::isPendingRename(const std::string& folder) const {
  const auto entries = platform::registry::readMultiString(platform::registry::Root::LocalMachine, kSessionManagerKey,
                                                           kPendingRenameValue);
  if (!entries) return false;
  const std::string needle = folder + "/";
  // Every entry is looked at: the list pairs a source with a target, and a
  // deletion has an empty target in the middle of the list.
  for (const std::string& entry : *entries) {
    if (!entry.empty() && entry.find(needle) != std::string::npos) return true;
  }
  return false;
}

bool CPreInstallChecks::prepareInstallFolder() {
  std::string folder = view_.GetInstallFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // A folder that names no place (an empty or blank field) is a wrong path,
  // not a full disk: its space cannot be measured.
  if (folder.empty() || folder.front() != '/') {
    view_.ShowMessage(MessageKind::kPathError);
    return false;
  }
  if (!checkFreeSpace(folder)) return false;
  if (!platform::createDirectories(folder) || !platform::directoryExists(folder)) {
    view_.ShowMessage(MessageKind::kPathError);
    return false;
  }

  if (isPendingRename(folder)) {
    events_.SendEvent(events::kProcessNeedRestartSign.category, events::kProcessNeedRestartSign.action, "");
    std::string numbered;
    for (int n = 1; n <= kMaxFolderNumber && numbered.empty(); ++n) {
      std::string candidate = folder + " " + std::to_string(n);
      if (!isPendingRename(candidate)) numbered = std::move(candidate);
    }
    if (numbered.empty()) {
      view_.ShowMessage(MessageKind::kPathError);
      return false;
    }
    // The product installer creates the numbered folder itself.
    folder = std::move(numbered);
  }

  view_.SetInstallFolder(installFolderFor(folder, config_.Software_name));
  view_.ShowInstallPage();
  return true;
}

std::string CPreInstallChecks::serviceNameFor(std::int32_t softwareId) {
  switch (softwareId) {
    case 6:
      return brand::kServiceName6;
    case 105:
      return brand::kServiceName105;
    default:
      return {};
  }
}

std::int32_t CPreInstallChecks::stopProductService() {
  const std::string name = serviceNameFor(config_.Software_id);
  // A product without a service reports the stopped status, so the caller needs no separate case
  // for it.
  if (name.empty()) return platform::kServiceStopped;
  const std::int32_t status = platform::stopService(name);
  QMLOG << " StopService " << name << ": " << status;
  return status;
}
