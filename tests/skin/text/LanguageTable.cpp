#include "LanguageTable.h"

#include "language/LanguageTable.h"

namespace qm::skintest {

const std::vector<LanguageInfo>& LanguageTable::all() {
  static const std::vector<LanguageInfo> table = [] {
    std::vector<LanguageInfo> rows;
    for (const language::Language& l : language::all()) {
      rows.push_back({l.index, std::string(l.eventName), std::string(l.fileName), std::string(l.licenceControl),
                      l.licenceHeight, std::string(l.fontLanguage)});
    }
    return rows;
  }();
  return table;
}

std::string LanguageTable::skinDir() {
  return QM_SKIN_DIR;
}

}  // namespace qm::skintest
