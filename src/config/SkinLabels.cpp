#include "config/SkinLabels.h"

#include <tinyxml2.h>

#include "platform/Text.h"

namespace {

void collect(const tinyxml2::XMLElement* parent, CMapLabelSource& labels) {
  for (const auto* e = parent->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    const char* name = e->Attribute("name");
    const char* text = e->Attribute("text");
    if (name != nullptr && text != nullptr && !labels.labelText(name)) {
      labels.set(platform::toValidUtf8(name), platform::toValidUtf8(text));
    }
    collect(e, labels);
  }
}

}  // namespace

CMapLabelSource parseConfigurationLabels(std::string_view xml) {
  CMapLabelSource labels;
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr) return labels;
  const tinyxml2::XMLElement* root = doc.RootElement();
  const char* rootName = root->Attribute("name");
  const char* rootText = root->Attribute("text");
  if (rootName != nullptr && rootText != nullptr) labels.set(rootName, platform::toValidUtf8(rootText));
  collect(root, labels);
  return labels;
}
