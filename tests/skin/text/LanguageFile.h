#pragma once
// Reads one language file the way the installer walks it (root, the language's
// own layout, the pages, their labels) and reports every place the structure
// departs from that shape, so a broken file names its fault.

#include <string>
#include <vector>

namespace qm::skintest {

struct LanguageItem {
  std::string page;  // "install_page", "message_page" or "terminal_page"
  std::string name;
  std::string text;
};

class LanguageFile {
 public:
  explicit LanguageFile(const std::string& path);

  // The items of the windows' pages, "install_page" then "message_page".
  const std::vector<LanguageItem>& items() const { return items_; }
  // The items of "terminal_page".
  const std::vector<LanguageItem>& terminalItems() const { return terminalItems_; }
  const std::vector<std::string>& faults() const { return faults_; }
  const std::string& layoutName() const { return layoutName_; }

 private:
  std::vector<LanguageItem> items_;
  std::vector<LanguageItem> terminalItems_;
  std::vector<std::string> faults_;
  std::string layoutName_;
};

}  // namespace qm::skintest
