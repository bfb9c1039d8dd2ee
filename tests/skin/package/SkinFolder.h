// A skin folder looked at the way the kit looks at the package: paths written
// in layouts ("skin\btn_Start_now.png") are found without regard to case and
// with either slash.
#pragma once

#include <optional>
#include <string>

namespace skintest {

class SkinFolder {
 public:
  explicit SkinFolder(std::string root);

  const std::string& root() const { return root_; }
  // The real path of a package path, or nothing when no file matches.
  std::optional<std::string> find(const std::string& packagePath) const;
  // True only when the path exists with exactly this spelling ("/" separators).
  bool existsExactly(const std::string& packagePath) const;

  // The checked-in sources and the staged copy that the build zips.
  static SkinFolder sources();
  static SkinFolder staged();

 private:
  std::string root_;
};

}  // namespace skintest
