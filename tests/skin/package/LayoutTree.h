// A window's layout as the kit would assemble it, without building controls:
// the Window element, its fonts and default attribute lists, and the control
// elements in document order with Include elements replaced by the included
// file's root control. Every node remembers the file it is written in.
#pragma once

#include <tinyxml2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SkinFolder.h"

namespace skintest {

struct LayoutNode {
  const tinyxml2::XMLElement* element = nullptr;
  std::string file;
  int parent = -1;  // index into nodes(), -1 for the body

  std::string type() const { return element->Name(); }
  std::optional<std::string> attr(const char* name) const;  // case-insensitive name
  std::optional<int> intAttr(const char* name) const;
};

class LayoutTree {
 public:
  LayoutTree(const SkinFolder& folder, const std::string& layoutFile);

  // Empty when every file parsed; otherwise "file: reason" lines.
  const std::vector<std::string>& errors() const { return errors_; }
  // Include sources that no file of the folder matches.
  const std::vector<std::string>& missingIncludes() const { return missing_; }

  const tinyxml2::XMLElement* window() const { return window_; }
  // Body controls of the top Window (a window needs one; scrollbar.xml has none).
  int bodyCount() const { return bodies_; }
  const std::vector<const tinyxml2::XMLElement*>& fonts() const { return fonts_; }
  const std::vector<const tinyxml2::XMLElement*>& defaults() const { return defaults_; }
  const std::vector<LayoutNode>& nodes() const { return nodes_; }

  std::vector<const LayoutNode*> named(const std::string& name) const;
  std::vector<const LayoutNode*> childrenOf(int index) const;

 private:
  const tinyxml2::XMLDocument* load(const std::string& file);
  void windowLevel(const tinyxml2::XMLElement* window, const std::string& file, int depth);
  void control(const tinyxml2::XMLElement* element, const std::string& file, int parent, int depth);

  const SkinFolder& folder_;
  std::vector<std::unique_ptr<tinyxml2::XMLDocument>> docs_;
  std::vector<std::string> errors_;
  std::vector<std::string> missing_;
  const tinyxml2::XMLElement* window_ = nullptr;
  int bodies_ = 0;
  std::vector<const tinyxml2::XMLElement*> fonts_;
  std::vector<const tinyxml2::XMLElement*> defaults_;
  std::vector<LayoutNode> nodes_;
};

}  // namespace skintest
