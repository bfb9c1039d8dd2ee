// Reads layout XML (LAYOUT.md) from the skin package into a window's core or
// into a free control tree (language files, data pages). Unknown elements and
// attributes are skipped with one log line each; a file that is not XML or a
// missing include fails the whole build with a clear error.
//
// Threads: any thread may build a free tree (nothing shared but the
// read-only package); building into a window happens on the GUI thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace uikit {

class Control;
class SkinPackage;
class WindowCore;

class LayoutBuilder {
 public:
  explicit LayoutBuilder(std::shared_ptr<const SkinPackage> package);

  bool buildWindow(const std::string& file, WindowCore& core, std::string& error);
  bool buildWindowFromText(std::string_view xml, WindowCore& core, std::string& error);
  std::unique_ptr<Control> buildTree(const std::string& file, std::string& error);
  std::unique_ptr<Control> buildTreeFromText(std::string_view xml, std::string& error);

  // The kit's controls by element name; null for names it does not know.
  static std::unique_ptr<Control> createControl(std::string_view element);
  // Extra control types of a window (tried before the kit's own).
  std::function<std::unique_ptr<Control>(std::string_view element)> customControl;
  // Every image string the built controls were given (attributes named
  // "...image") with the control that uses it, so the window can decode
  // ahead of its first paint the images of the controls that frame shows.
  struct ImageUse {
    const Control* control;
    std::string image;
  };
  std::vector<ImageUse> imageStrings;

 private:
  using AttrList = std::vector<std::pair<std::string, std::string>>;

  bool buildDocument(std::string_view xml, const std::string& file, WindowCore* core, std::unique_ptr<Control>* tree,
                     std::string& error, int depth);
  bool readWindowChildren(tinyxml2::XMLElement* window, const std::string& file, WindowCore* core,
                          std::unique_ptr<Control>* body, std::string& error, int depth);
  std::unique_ptr<Control> readControl(tinyxml2::XMLElement* e, const std::string& file, WindowCore* core,
                                       std::string& error, int depth);
  bool readChildren(tinyxml2::XMLElement* e, Control& parent, const std::string& file, WindowCore* core,
                    std::string& error, int depth);
  bool includeInto(const std::string& source, Control* parent, WindowCore* core, const std::string& file,
                   std::string& error, int depth);
  void noteImage(const Control& user, const std::string& name, const std::string& value);
  void applyAttributes(Control& c, tinyxml2::XMLElement* e, const std::string& file);
  void readWindowAttributes(tinyxml2::XMLElement* e, WindowCore& core, const std::string& file);
  void readFont(tinyxml2::XMLElement* e, WindowCore& core);

  std::shared_ptr<const SkinPackage> package_;
  std::map<std::string, AttrList> defaults_;  // lower-case element name -> attributes
};

}  // namespace uikit
