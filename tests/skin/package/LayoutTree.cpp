/*
 * Loads a layout file and flattens its elements into a list of nodes in document order, following
 * includes as it goes. The constructor does all the work: a Window root goes through
 * windowLevel(), which hands body controls to control(), while another root goes straight to
 * control(). Problems are collected in lists and the walk goes on, so one pass can report several.
 * The nodes and queries point into documents that the tree owns.
 */
#include "LayoutTree.h"

#include <strings.h>

#include <cstdlib>

namespace skintest {

namespace {
constexpr int kMaxIncludeDepth = 8;  // as deep as the kit follows includes

bool is(const tinyxml2::XMLElement* e, const char* name) {
  return strcasecmp(e->Name(), name) == 0;
}
}  // namespace

std::optional<std::string> LayoutNode::attr(const char* name) const {
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    if (strcasecmp(a->Name(), name) == 0) return std::string(a->Value());
  }
  return std::nullopt;
}

std::optional<int> LayoutNode::intAttr(const char* name) const {
  const auto v = attr(name);
  if (!v || v->empty()) return std::nullopt;
  // The whole value must be a number: "12" gives 12, while "12px" gives nothing because parsing
  // stops at the p.
  char* end = nullptr;
  const long n = std::strtol(v->c_str(), &end, 10);
  if (*end != '\0') return std::nullopt;
  return static_cast<int>(n);
}

LayoutTree::LayoutTree(const SkinFolder& folder, const std::string& layoutFile) : folder_(folder) {
  const tinyxml2::XMLDocument* doc = load(layoutFile);
  if (!doc) return;
  const tinyxml2::XMLElement* root = doc->RootElement();
  if (is(root, "Window")) {
    window_ = root;
    windowLevel(root, layoutFile, 0);
  } else {
    control(root, layoutFile, -1, 0);
  }
}

const tinyxml2::XMLDocument* LayoutTree::load(const std::string& file) {
  const auto path = folder_.find(file);
  if (!path) {
    // A file that is not found is listed here and not in errors_, so callers must look at both
    // lists.
    missing_.push_back(file);
    return nullptr;
  }
  auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
  if (doc->LoadFile(path->c_str()) != tinyxml2::XML_SUCCESS || !doc->RootElement()) {
    errors_.push_back(file + ": " + (doc->ErrorStr() ? doc->ErrorStr() : "no root element"));
    return nullptr;
  }
  // Nodes, fonts and defaults hold raw pointers into these documents, so they must live as long as
  // the tree. Each is held by pointer, so growing the vector does not move it.
  docs_.push_back(std::move(doc));
  return docs_.back().get();
}

void LayoutTree::windowLevel(const tinyxml2::XMLElement* window, const std::string& file, int depth) {
  int bodies = 0;
  for (const tinyxml2::XMLElement* e = window->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (is(e, "Font")) {
      fonts_.push_back(e);
    } else if (is(e, "Default")) {
      defaults_.push_back(e);
    } else if (is(e, "Include")) {
      const char* source = e->Attribute("source");
      if (depth >= kMaxIncludeDepth || !source) {
        errors_.push_back(file + ": bad include");
        continue;
      }
      const tinyxml2::XMLDocument* doc = load(source);
      if (!doc) continue;
      if (!is(doc->RootElement(), "Window")) {
        errors_.push_back(std::string(source) + ": included at window level but its root is not Window");
        continue;
      }
      // Depth counts nested includes, not nested elements. It also ends a file that includes
      // itself, which is reported at depth 8.
      windowLevel(doc->RootElement(), source, depth + 1);
    } else if (depth == 0) {
      // Only the top window contributes controls; those written in an included Window are passed
      // over, while its fonts, defaults and includes are taken.
      ++bodies;
      control(e, file, -1, depth);
    }
  }
  if (depth == 0) bodies_ = bodies;
  if (bodies > 1) errors_.push_back(file + ": a window has one body control");
}

void LayoutTree::control(const tinyxml2::XMLElement* element, const std::string& file, int parent, int depth) {
  if (is(element, "Include")) {
    const char* source = element->Attribute("source");
    if (depth >= kMaxIncludeDepth || !source) {
      errors_.push_back(file + ": bad include");
      return;
    }
    const tinyxml2::XMLDocument* doc = load(source);
    // The included root takes over the parent of the Include element, so no node stands for the
    // Include itself.
    if (doc) control(doc->RootElement(), source, parent, depth + 1);
    return;
  }
  if (is(element, "Window") || is(element, "Font") || is(element, "Default")) {
    errors_.push_back(file + ": " + element->Name() + " inside a control");
    return;
  }
  nodes_.push_back(LayoutNode{element, file, parent});
  // An index and not a pointer, because the recursion below adds to nodes_ and may move its
  // elements.
  const int self = static_cast<int>(nodes_.size()) - 1;
  for (const tinyxml2::XMLElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
    control(e, file, self, depth);
  }
}

std::vector<const LayoutNode*> LayoutTree::named(const std::string& name) const {
  std::vector<const LayoutNode*> out;
  for (const LayoutNode& n : nodes_) {
    const auto v = n.attr("name");
    // The attribute's name is matched without regard to case, but its value must match exactly.
    if (v && *v == name) out.push_back(&n);
  }
  return out;
}

std::vector<const LayoutNode*> LayoutTree::childrenOf(int index) const {
  std::vector<const LayoutNode*> out;
  for (const LayoutNode& n : nodes_) {
    // An index of -1 gives the top-level nodes.
    if (n.parent == index) out.push_back(&n);
  }
  return out;
}

}  // namespace skintest
