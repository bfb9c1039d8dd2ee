/*
 * Turns layout XML into a tree of controls by recursing over the parsed document. The four build
 * entry points meet in buildDocument; from there readControl and readChildren call each other down
 * the tree, and includeInto re-enters them for another file. Fonts and window attributes go to the
 * core when there is one, while defaults_ and imageStrings gather in the builder and carry over
 * from one build to the next. Within the recursion a null control with an empty error is a skipped
 * element, and one with text in error fails the build, so callers must pass in an empty error.
 */
#include "uikit/core/LayoutBuilder.h"

#include <tinyxml2.h>

#include "uikit/controls/Button.h"
#include "uikit/controls/Combo.h"
#include "uikit/controls/Edit.h"
#include "uikit/controls/Label.h"
#include "uikit/controls/ListItem.h"
#include "uikit/controls/Option.h"
#include "uikit/controls/Progress.h"
#include "uikit/core/AttrParse.h"
#include "uikit/core/HorizontalLayout.h"
#include "uikit/core/ScrollBar.h"
#include "uikit/core/SkinPackage.h"
#include "uikit/core/TabLayout.h"
#include "uikit/core/UiLog.h"
#include "uikit/core/VerticalLayout.h"
#include "uikit/core/WindowCore.h"

namespace uikit {
namespace {
// The top document has depth 0 and each include adds one, so a chain of eight includes loads and
// the ninth fails. This also ends a file that includes itself. The message in includeInto spells
// out the 8, so change both together.
constexpr int kMaxIncludeDepth = 8;
// Counted within one document by readChildren, so an included file starts again from its own root.
// The message there repeats the number.
constexpr int kMaxNesting = 256;
}  // namespace

LayoutBuilder::LayoutBuilder(std::shared_ptr<const SkinPackage> package) : package_(std::move(package)) {}

// Matches names without regard to case. Several elements share a class and differ only in the name
// passed to it: Label serves label, text and richedit, and Option serves option and checkbox.
// Nothing is logged for an unknown name; readControl does that.
std::unique_ptr<Control> LayoutBuilder::createControl(std::string_view element) {
  const std::string n = attr::lower(element);
  if (n == "control") return std::make_unique<Control>("Control");
  if (n == "container") return std::make_unique<Container>("Container");
  if (n == "verticallayout") return std::make_unique<VerticalLayout>();
  if (n == "horizontallayout") return std::make_unique<HorizontalLayout>();
  if (n == "tablayout") return std::make_unique<TabLayout>();
  if (n == "label") return std::make_unique<Label>("Label");
  if (n == "text") return std::make_unique<Label>("Text");
  if (n == "richedit") return std::make_unique<Label>("RichEdit");
  if (n == "button") return std::make_unique<Button>("Button");
  if (n == "option") return std::make_unique<Option>("Option");
  if (n == "checkbox") return std::make_unique<Option>("CheckBox");
  if (n == "combo") return std::make_unique<Combo>();
  if (n == "listitem") return std::make_unique<ListItem>();
  if (n == "edit") return std::make_unique<Edit>();
  if (n == "progress") return std::make_unique<Progress>();
  return nullptr;
}

// The root is set only after the whole document was read. A failed build therefore leaves the
// core's root alone, but window attributes and fonts read before the failure have already reached
// the core.
bool LayoutBuilder::buildWindow(const std::string& file, WindowCore& core, std::string& error) {
  std::string xml;
  if (!package_ || !package_->read(file, xml, &error)) {
    if (!package_) error = "no skin package to read layout \"" + file + "\" from";
    return false;
  }
  std::unique_ptr<Control> body;
  if (!buildDocument(xml, file, &core, &body, error, 0)) return false;
  core.setRoot(std::move(body));
  return true;
}

// "(text)" takes the place of the file name in messages. Includes inside the text still go through
// package_, so they fail when the builder has none.
bool LayoutBuilder::buildWindowFromText(std::string_view xml, WindowCore& core, std::string& error) {
  std::unique_ptr<Control> body;
  if (!buildDocument(xml, "(text)", &core, &body, error, 0)) return false;
  core.setRoot(std::move(body));
  return true;
}

// Passing no core makes the build skip window attributes and fonts, while <Default> entries still
// count. The result belongs to the caller.
std::unique_ptr<Control> LayoutBuilder::buildTree(const std::string& file, std::string& error) {
  std::string xml;
  if (!package_ || !package_->read(file, xml, &error)) {
    if (!package_) error = "no skin package to read layout \"" + file + "\" from";
    return nullptr;
  }
  std::unique_ptr<Control> tree;
  if (!buildDocument(xml, file, nullptr, &tree, error, 0)) return nullptr;
  return tree;
}

std::unique_ptr<Control> LayoutBuilder::buildTreeFromText(std::string_view xml, std::string& error) {
  std::unique_ptr<Control> tree;
  if (!buildDocument(xml, "(text)", nullptr, &tree, error, 0)) return nullptr;
  return tree;
}

// On success *tree holds the control and on failure error has a text, even when the root was
// merely an unknown element. The XML document lives only for this call, so controls must not keep
// pointers into it.
bool LayoutBuilder::buildDocument(std::string_view xml, const std::string& file, WindowCore* core,
                                  std::unique_ptr<Control>* tree, std::string& error, int depth) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    error = "layout \"" + file + "\" is not valid XML: " + (doc.ErrorStr() ? doc.ErrorStr() : "parse error");
    return false;
  }
  tinyxml2::XMLElement* root = doc.RootElement();
  if (!root) {
    error = "layout \"" + file + "\" has no root element";
    return false;
  }
  if (attr::equalsNoCase(root->Name(), "Window")) {
    if (core) readWindowAttributes(root, *core, file);
    return readWindowChildren(root, file, core, tree, error, depth);
  }
  *tree = readControl(root, file, core, error, depth);
  if (!*tree && error.empty()) error = "layout \"" + file + "\" has no control at its root";
  return *tree != nullptr;
}

// Reads fonts, defaults and includes in document order and takes the first element that yields a
// control as the body. With a null body, as for an include directly under <Window>, only the
// settings count and controls are logged and dropped.
bool LayoutBuilder::readWindowChildren(tinyxml2::XMLElement* window, const std::string& file, WindowCore* core,
                                       std::unique_ptr<Control>* body, std::string& error, int depth) {
  for (auto* e = window->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string n = attr::lower(e->Name());
    if (n == "font") {
      if (core) readFont(e, *core);
    } else if (n == "default") {
      const char* name = e->Attribute("name");
      const char* value = e->Attribute("value");
      // A second <Default> for the same element replaces the whole earlier list; the two are not
      // merged. Controls already read keep what they got, so defaults must stand before the
      // controls that need them.
      if (name && value) {
        // The value is written like XML attributes: reuse the pair splitter.
        defaults_[attr::lower(name)] = attr::splitPairs(value);
      }
    } else if (n == "include") {
      const char* source = e->Attribute("source");
      if (!includeInto(source ? source : "", nullptr, core, file, error, depth)) return false;
    } else if (n == "image" || n == "style") {
      continue;
    } else if (body && !*body) {
      *body = readControl(e, file, core, error, depth);
      // An unknown element leaves the body empty without an error, so the next element gets its
      // chance to become the body.
      if (!*body && !error.empty()) return false;
    } else {
      uiLog(" Layout \"" + file + "\": a second body element <" + e->Name() + "> is ignored");
    }
  }
  // Only the top document must have a body; an included <Window> may hold nothing but fonts and
  // defaults.
  if (body && !*body && depth == 0) {
    error = "layout \"" + file + "\" has no body control";
    return false;
  }
  return true;
}

// A non-null parent must really be a Container, because it is cast without a check; readChildren
// passes the result of its dynamic_cast. A null parent means the include stands directly under
// <Window>.
bool LayoutBuilder::includeInto(const std::string& source, Control* parent, WindowCore* core, const std::string& file,
                                std::string& error, int depth) {
  if (depth >= kMaxIncludeDepth) {
    error = "layout \"" + file + "\": includes nest deeper than 8 (at \"" + source + "\")";
    return false;
  }
  std::string xml;
  std::string why;
  if (source.empty() || !package_ || !package_->read(source, xml, &why)) {
    error = "layout \"" + file + "\" includes \"" + source + "\", which cannot be read" +
            (why.empty() ? std::string() : ": " + why);
    return false;
  }
  tinyxml2::XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
    error = "layout \"" + source + "\" (included by \"" + file + "\") is not valid XML";
    return false;
  }
  tinyxml2::XMLElement* root = doc.RootElement();
  if (attr::equalsNoCase(root->Name(), "Window")) {
    std::unique_ptr<Control> body;
    // The included window's own attributes are not read, but its fonts and defaults take effect
    // and stay in force for the rest of the including file.
    if (!readWindowChildren(root, source, core, parent ? &body : nullptr, error, depth + 1)) return false;
    if (parent && body) static_cast<Container*>(parent)->add(std::move(body));
    return true;
  }
  if (!parent) {
    uiLog(" Layout \"" + file + "\": included \"" + source + "\" holds controls outside a container; ignored");
    return true;
  }
  auto child = readControl(root, source, core, error, depth + 1);
  // An unknown root element was only skipped, so the include still succeeds; a text in error means
  // a real failure.
  if (!child) return error.empty();
  static_cast<Container*>(parent)->add(std::move(child));
  return true;
}

// Runs only for the root <Window> of a document built into a core. The names in the last branch
// before the log line are accepted without effect, so they cause no message.
void LayoutBuilder::readWindowAttributes(tinyxml2::XMLElement* e, WindowCore& core, const std::string& file) {
  WindowAttributes& w = core.attributes();
  for (auto* a = e->FirstAttribute(); a; a = a->Next()) {
    const std::string n = attr::lower(a->Name());
    const std::string_view v = a->Value();
    if (n == "size")
      w.size = attr::parseSize(v);
    else if (n == "mininfo")
      w.minSize = attr::parseSize(v);
    else if (n == "maxinfo")
      w.maxSize = attr::parseSize(v);
    else if (n == "sizebox")
      w.sizeBox = attr::parseRect(v);
    else if (n == "caption")
      w.caption = attr::parseRect(v);
    else if (n == "roundcorner")
      w.roundCorner = attr::parseSize(v);
    else if (n == "transparent")
      w.transparent = attr::parseBool(v);
    else if (n == "bkcolor")
      attr::parseColor(v, w.bkColor);
    else if (n == "defaultfontcolor")
      attr::parseColor(v, w.defaultFontColor);
    else if (n == "disabledfontcolor")
      attr::parseColor(v, w.disabledFontColor);
    else if (n == "linkfontcolor")
      attr::parseColor(v, w.linkFontColor);
    else if (n == "linkhoverfontcolor")
      attr::parseColor(v, w.linkHoverFontColor);
    else if (n == "focuscolor")
      attr::parseColor(v, w.focusColor);
    else if (n == "showshadow" || n == "gdiplustext" || n == "layered" || n == "trans" || n == "shadowsize")
      continue;
    else
      uiLog(" Layout \"" + file + "\": unknown window attribute \"" + a->Name() + "\" ignored");
  }
}

// When both are given, "face" wins over "name" because it is read second.
void LayoutBuilder::readFont(tinyxml2::XMLElement* e, WindowCore& core) {
  FontSpec spec;
  if (const char* face = e->Attribute("name")) spec.face = face;
  if (const char* face = e->Attribute("face")) spec.face = face;
  // A missing or unreadable size gives 12, and others are forced into range: 0 becomes 1 and 900
  // becomes 512.
  spec.size = std::clamp(e->IntAttribute("size", 12), 1, 512);
  auto flag = [&](const char* name) {
    const char* v = e->Attribute(name);
    return v && attr::parseBool(v);
  };
  spec.bold = flag("bold");
  spec.italic = flag("italic");
  spec.underline = flag("underline");
  const char* id = e->Attribute("id");
  core.fonts().add(id ? attr::parseInt(id, -1) : -1, spec, flag("default"));
}

// Compares the end of the name, so "BkImage" counts as well as "image" itself. The length test
// must come first, since size() - 5 would wrap round for a shorter name. The entry keeps a bare
// pointer to the control and is usable only while that control lives, which rules out entries from
// a failed build.
void LayoutBuilder::noteImage(const Control& user, const std::string& name, const std::string& value) {
  const std::string n = attr::lower(name);
  if (!value.empty() && n.size() >= 5 && n.compare(n.size() - 5, 5, "image") == 0) {
    imageStrings.push_back({&user, value});
  }
}

// Defaults go first so that the element's own attributes, set later, can override them. Both are
// noted as images: a default bkimage that the element replaces still leaves its entry beside the
// new one.
void LayoutBuilder::applyAttributes(Control& c, tinyxml2::XMLElement* e, const std::string& file) {
  auto apply = [&](const std::string& name, const std::string& value) {
    noteImage(c, name, value);
    if (!c.setAttribute(name, value)) {
      uiLog(" Layout \"" + file + "\": unknown attribute \"" + name + "\" of <" + c.typeName() + "> ignored");
    }
  };
  // Looked up by the control's type name, not the XML element name, which matters for custom
  // controls whose two names differ.
  auto d = defaults_.find(attr::lower(c.typeName()));
  if (d != defaults_.end()) {
    for (auto& [k, v] : d->second) apply(k, v);
  }
  for (auto* a = e->FirstAttribute(); a; a = a->Next()) apply(a->Name(), a->Value());
}

std::unique_ptr<Control> LayoutBuilder::readControl(tinyxml2::XMLElement* e, const std::string& file, WindowCore* core,
                                                    std::string& error, int depth) {
  std::unique_ptr<Control> c;
  // The custom factory is asked first and can thus replace a kit control; null from it falls back
  // to the kit.
  if (customControl) c = customControl(e->Name());
  if (!c) c = createControl(e->Name());
  if (!c) {
    uiLog(" Layout \"" + file + "\": unknown element <" + std::string(e->Name()) + "> ignored");
    return nullptr;
  }
  // A control receives its attributes and then its children before its parent takes it over, so
  // setAttribute cannot count on a parent here.
  applyAttributes(*c, e, file);
  if (auto* container = dynamic_cast<Container*>(c.get())) {
    // Bars are not elements of their own here; they are styled through <Default> entries named
    // VScrollBar and HScrollBar. A container without a given bar skips that entry.
    for (auto [bar, name] : {std::pair{container->verticalScrollBar(), "vscrollbar"},
                             std::pair{container->horizontalScrollBar(), "hscrollbar"}}) {
      auto d = bar ? defaults_.find(name) : defaults_.end();
      if (d != defaults_.end()) {
        for (auto& [k, v] : d->second) {
          noteImage(*c, k, v);  // the bar shows when its container does
          bar->setAttribute(k, v);
        }
      }
    }
  }
  if (!readChildren(e, *c, file, core, error, depth)) return nullptr;
  return c;
}

bool LayoutBuilder::readChildren(tinyxml2::XMLElement* e, Control& parent, const std::string& file, WindowCore* core,
                                 std::string& error, int depth) {
  auto* container = dynamic_cast<Container*>(&parent);
  auto* combo = dynamic_cast<Combo*>(&parent);
  int nesting = 0;
  // Counts this element and its ancestors up to the document, whose ToElement() is null and ends
  // the walk.
  for (auto* p = e; p; p = p->Parent() ? p->Parent()->ToElement() : nullptr) ++nesting;
  if (nesting > kMaxNesting) {
    error = "layout \"" + file + "\" nests controls deeper than 256";
    return false;
  }
  for (auto* child = e->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (attr::equalsNoCase(child->Name(), "Include")) {
      const char* source = child->Attribute("source");
      if (!container) {
        uiLog(" Layout \"" + file + "\": <Include> inside <" + parent.typeName() + "> ignored");
        continue;
      }
      if (!includeInto(source ? source : "", container, core, file, error, depth)) return false;
      continue;
    }
    // Items are made directly, without the custom factory, and only their attributes are read;
    // elements inside a <ListItem> are not visited.
    if (combo) {
      if (!attr::equalsNoCase(child->Name(), "ListItem")) {
        uiLog(" Layout \"" + file + "\": <" + std::string(child->Name()) + "> inside <Combo> ignored");
        continue;
      }
      auto item = std::make_unique<ListItem>();
      applyAttributes(*item, child, file);
      combo->addItem(std::move(item));
      continue;
    }
    if (!container) {
      uiLog(" Layout \"" + file + "\": <" + parent.typeName() + "> cannot hold <" + child->Name() + ">; ignored");
      continue;
    }
    auto c = readControl(child, file, core, error, depth);
    if (!c) {
      if (!error.empty()) return false;
      continue;
    }
    container->add(std::move(c));
  }
  // Called once all children, included ones too, have been added, and also for a container that
  // has none. Inner containers get the call before outer ones.
  if (container) container->childrenBuilt();
  return true;
}

}  // namespace uikit
