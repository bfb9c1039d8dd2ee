// Where the configuration labels come from: the skin's configuration page,
// as controls of the main window found by name or as the same file read
// from the linked package (config/SkinLabels.h); tests make tables.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

class ILabelSource {
 public:
  virtual ~ILabelSource() = default;
  // The text of the label of that name; nullopt when there is no such label.
  virtual std::optional<std::string> labelText(std::string_view name) const = 0;
};

// Labels from a table (tests, and the built-in defaults below).
class CMapLabelSource : public ILabelSource {
 public:
  CMapLabelSource() = default;
  explicit CMapLabelSource(std::map<std::string, std::string, std::less<>> labels) : labels_(std::move(labels)) {}
  std::optional<std::string> labelText(std::string_view name) const override {
    const auto it = labels_.find(name);
    if (it == labels_.end()) return std::nullopt;
    return it->second;
  }
  void set(std::string name, std::string text) { labels_[std::move(name)] = std::move(text); }
  void erase(std::string_view name) {
    if (auto it = labels_.find(name); it != labels_.end()) labels_.erase(it);
  }

 private:
  std::map<std::string, std::string, std::less<>> labels_;
};
