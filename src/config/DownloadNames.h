// The names of one product download: the folder below the user's temporary
// folder, the setup file in it, the files named after the setup file
// (task-info ".xml", marker ".db", log ".log") and the folder's lock file
// "run.lock".
//
// The folder name is the part of the download address between its last "/"
// and the next "." (the product name when the address has no such part);
// the setup file is the address's last component without its extension,
// followed by the product version and ".exe". Names are always single,
// harmless path components: they come from a server, and a name such as
// ".." or one holding "/" would otherwise reach outside the temporary folder.
#pragma once

#include <string>
#include <string_view>

struct DownloadNames {
  std::string folderName;
  std::string setupFileName;

  // tempFolder ends with "/"; the results are absolute paths.
  std::string downloadFolder(std::string_view tempFolder) const;
  std::string setupFilePath(std::string_view tempFolder) const;
  std::string logFilePath(std::string_view tempFolder) const;
  // The lock file of the folder: one install run at a time uses it.
  std::string runLockPath(std::string_view tempFolder) const;
};

DownloadNames makeDownloadNames(std::string_view downloadUrl, std::string_view softwareName,
                                std::string_view softwareVersion);

// One path component made from outside text: valid UTF-8, no "/", "\",
// control or format characters (each becomes "_"; a right-to-left override
// would make "x_gnp.exe" show as "x_exe.png"), not empty and not all dots, at
// most 200 bytes. fallback is used for text that leaves nothing usable.
std::string safePathComponent(std::string_view text, std::string_view fallback = "download");
