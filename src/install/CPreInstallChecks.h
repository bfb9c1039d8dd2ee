// The checks before an install starts: the product must not be running, the
// install folder must be creatable on a file system with room, it must not
// be the subject of a rename pending until the next restart (else the next
// numbered folder is used), and the product's background service is
// stopped.
//
// Runs on the GUI thread (or the terminal front end's only thread) before
// the install thread exists. Message boxes and the install folder go
// through IInstallView; events through IEventSink.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CConfigure;
class IEventSink;
class IInstallView;

class CPreInstallChecks {
 public:
  static constexpr std::uint64_t kMinimumFreeBytes = 314572800;  // more than this is needed
  static constexpr const char* kSessionManagerKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  static constexpr const char* kPendingRenameValue = "PendingFileRenameOperations";
  // Numbered folders tried after a pending rename; far more than a machine
  // will ever have pending.
  static constexpr int kMaxFolderNumber = 10000;

  // Free bytes for a folder; the real one asks the file system.
  using FreeSpaceProbe = std::function<std::optional<std::uint64_t>(std::string_view folder)>;

  CPreInstallChecks(const CConfigure& config, IInstallView& view, IEventSink& events, FreeSpaceProbe freeSpace = {});

  // True when the install may go on: no process runs under Process_name.
  // A match shows message kind 3; an unreadable process list refuses quietly.
  bool AppIsRunning();

  // True when more than 300 MiB are free where the folder is (or will be);
  // otherwise message kind 11.
  bool checkFreeSpace(const std::string& folder);

  // True when an entry of the pending rename list contains folder + "/".
  bool isPendingRename(const std::string& folder) const;

  // Space, creation (kind 4 on failure), pending rename (numbered folder),
  // then the chosen folder is handed to the view and the install page shown.
  bool prepareInstallFolder();

  // The service of Software_id stopped through the service manager; the
  // status numbers of platform/ServiceControl.h (0 also when the product has
  // no service).
  std::int32_t stopProductService();
  static std::string serviceNameFor(std::int32_t softwareId);

 private:
  const CConfigure& config_;
  IInstallView& view_;
  IEventSink& events_;
  FreeSpaceProbe freeSpace_;
};
