#pragma once

#include <string_view>

namespace velmora {

// The new names that files took in earlier batches, for a companion that arrives after its file
// was renamed (a sidecar written after its photo, a Live Photo's video landing after its
// picture): it follows the file to its new stem, as it would have gone with it in one batch. A
// single run has none; a watch keeps those of its recent batches.
class EarlierNames {
 public:
  virtual ~EarlierNames() = default;
  // The new path without its suffix (folder and new stem) that the files of folderAndStem took,
  // when none of them had suffix: a file of that suffix is no companion but a file of its own
  // (a second IMG_0001.HEIC). Empty when the stem took no new name. It stays valid until the
  // next batch.
  virtual std::string_view FollowOf(std::string_view folderAndStem,
                                    std::string_view suffix) const = 0;
};

}  // namespace velmora
