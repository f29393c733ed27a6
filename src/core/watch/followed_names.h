#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch/earlier_names.h"
#include "core/watch/packed_names.h"
#include "core/watch/watch_time.h"

namespace velmora::watch {

// The new stems the watch's recent batches gave, for the companions that arrive after their
// file: a sidecar written after its photo, a Live Photo's video that lands after its picture
// was handled. Each batch's are kept for a while after it (the caller forgets the older ones),
// so that nothing grows with the files handled over days; the newest batch that renamed a stem
// is the one it follows.
class FollowedNames final : public EarlierNames {
 public:
  // The batch at hand renamed oldStem + suffix to newStem + suffix. An empty suffix records the
  // stem alone (a file's whole name, which its sidecars NAME.EXT.xmp extend).
  void Record(std::string_view oldStem, std::string_view suffix, std::string_view newStem);
  // The batch at hand ended at now.
  void Seal(Moment now);
  // Forgets the batches that ended before before.
  void Forget(Moment before);
  std::string_view FollowOf(std::string_view folderAndStem, std::string_view suffix) const override;

 private:
  struct Renamed {
    std::size_t Suffix;  // where it lies in Texts, and how long it is
    std::size_t SuffixLength;
    std::size_t NewStem;
    std::size_t NewStemLength;
  };
  struct Batch {
    Moment Ended{};
    bool Sealed = false;
    PackedNames OldStems;  // each with the index of its Renamed
    std::vector<Renamed> Renames;
    std::string Texts;
  };
  std::deque<Batch> batches_;
};

}  // namespace velmora::watch
