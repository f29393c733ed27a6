/*
 * Keeps, in a deque of batches, the renames each watch batch made: Record adds to the batch at the
 * back, opening a new one whenever the last is sealed, Seal sorts its old stems and stamps when it
 * ended, and Forget drops sealed batches from the front once they ended before a given moment.
 * FollowOf only reads sealed batches, whose PackedNames have been sorted for lookup, so a batch's
 * renames become visible only after Seal.
 */
#include "core/watch/followed_names.h"

namespace velmora::watch {

namespace {

std::string_view TextAt(const std::string& texts, std::size_t at, std::size_t length) {
  return std::string_view(texts).substr(at, length);
}

}  // namespace

void FollowedNames::Record(std::string_view oldStem, std::string_view suffix,
                           std::string_view newStem) {
  if (batches_.empty() || batches_.back().Sealed) {
    batches_.emplace_back();
  }
  Batch& batch = batches_.back();
  const std::size_t suffixAt = batch.Texts.size();
  batch.Texts.append(suffix);
  // The group's files follow each other with the same stem: it is written once.
  const Renamed* last = batch.Renames.empty() ? nullptr : &batch.Renames.back();
  std::size_t stemAt = batch.Texts.size();
  // Two renames recorded in a row with the same new stem share one copy of it in Texts; a stem
  // that comes back after a different one is appended again.
  if (last != nullptr && TextAt(batch.Texts, last->NewStem, last->NewStemLength) == newStem) {
    stemAt = last->NewStem;
  } else {
    batch.Texts.append(newStem);
  }
  batch.OldStems.Add(oldStem, batch.Renames.size());
  batch.Renames.push_back(Renamed{suffixAt, suffix.size(), stemAt, newStem.size()});
}

void FollowedNames::Seal(Moment now) {
  if (!batches_.empty() && !batches_.back().Sealed) {
    batches_.back().OldStems.Seal();
    batches_.back().Ended = now;
    batches_.back().Sealed = true;
  }
}

void FollowedNames::Forget(Moment before) {
  while (!batches_.empty() && batches_.front().Sealed && batches_.front().Ended < before) {
    batches_.pop_front();
  }
}

std::string_view FollowedNames::FollowOf(std::string_view folderAndStem,
                                         std::string_view suffix) const {
  // Newest first, so the latest sealed batch that renamed a stem decides, and older ones are not
  // searched.
  for (auto batch = batches_.rbegin(); batch != batches_.rend(); ++batch) {
    if (!batch->Sealed) {
      continue;
    }
    bool found = false;
    bool sameSuffix = false;
    std::string_view newStem;
    batch->OldStems.Find(folderAndStem, [&](std::size_t index) {
      const Renamed& renamed = batch->Renames[index];
      found = true;
      newStem = TextAt(batch->Texts, renamed.NewStem, renamed.NewStemLength);
      sameSuffix =
          sameSuffix || TextAt(batch->Texts, renamed.Suffix, renamed.SuffixLength) == suffix;
    });
    if (found) {
      // If any of this batch's renames of the stem had this very suffix, the answer is empty
      // rather than a new stem; otherwise it is the new stem of the last match, which is the last
      // recorded, because sealing keeps equal hashes in the order added.
      return sameSuffix ? std::string_view() : newStem;
    }
  }
  return {};
}

}  // namespace velmora::watch
