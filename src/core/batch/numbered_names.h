#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/batch/file_services.h"

namespace velmora {

// The numbered names of --on-collision suffix: a file whose new name NAME.EXT is taken gets the
// first free one of NAME-1.EXT, NAME-2.EXT, ..., each tried with the same no-replace move, so a
// numbered name that exists is passed over and never replaced. The next number to try is kept
// per name for the whole batch: a burst of n shots within one second costs about n moves, where
// probing from 1 for every file would cost n²/2.
class NumberedNames {
 public:
  // Moves the file at path to the first free numbered form of newPath, whose first stemSize
  // bytes are NAME (the folder part and the formatted text) and the rest .EXT. On success
  // newPath becomes the name taken. A refusal other than a taken name ends the search (a folder
  // that is missing stays missing for every number). A numbered form that is the file's own path
  // ends it too: the file bears that name already, and a second run over named files keeps them.
  MoveOutcome Move(FileServices& files, const std::string& path, std::string& newPath,
                   std::size_t stemSize);

 private:
  std::unordered_map<std::string, std::uint64_t> next_;  // keyed by the taken NAME.EXT
};

}  // namespace velmora
