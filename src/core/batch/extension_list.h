#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/batch/media_kind.h"

namespace velmora {

// The extensions a batch takes, without the dot. Its items match case for case and byte for
// byte, as the window's list has always matched them ("jpg" is not "JPG"). A list that holds the
// media word (the command's "--extensions media") holds every extension of MediaExtensions too,
// in any case; a list without it costs what its items cost, and no more.
class ExtensionList {
 public:
  ExtensionList() = default;
  ExtensionList(std::initializer_list<std::string> items) : items_(items) {}
  explicit ExtensionList(std::vector<std::string> items, bool media = false)
      : items_(std::move(items)), media_(media) {}

  // The media word alone.
  static ExtensionList Media() { return ExtensionList({}, true); }

  const std::vector<std::string>& Items() const { return items_; }
  bool HoldsMedia() const { return media_; }

  // Whether extension, the part of a name after its dot, is on the list.
  bool Holds(std::string_view extension) const {
    for (const std::string& item : items_) {
      if (extension == item) {
        return true;
      }
    }
    return media_ && IsMediaExtension(extension);
  }

  // Takes the items and the media word of other into this list.
  void Add(const ExtensionList& other) {
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
    media_ = media_ || other.media_;
  }

  bool operator==(const ExtensionList&) const = default;

 private:
  std::vector<std::string> items_;
  bool media_ = false;
};

}  // namespace velmora
