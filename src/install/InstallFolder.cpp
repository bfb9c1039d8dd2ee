/*
 * Builds the product's folder path from the user's choice and a cleaned product name.
 */
#include "install/InstallFolder.h"

#include "config/DownloadNames.h"

std::string productFolderName(std::string_view softwareName) {
  return safePathComponent(softwareName, "Product");
}

std::string installFolderFor(std::string_view chosen, std::string_view softwareName) {
  std::string folder(chosen);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string name = productFolderName(softwareName);
  if (folder.find(name) == std::string::npos) {
    // The root already ends in a slash: "/" gives "/App", while "/opt" gives "/opt/App".
    if (folder != "/") folder += '/';
    folder += name;
  }
  return folder;
}
