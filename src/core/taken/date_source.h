#pragma once

#include <optional>
#include <string_view>

namespace velmora {

// Where the date a file is named after comes from, as a batch tries them in the order its
// settings list them.
enum class DateSource {
  Metadata,   // the date taken inside the file (PhotoDateService)
  Takeout,    // photoTakenTime of the JSON a Google Takeout export wrote beside it
  Name,       // a date and time written in its name (DateInName)
  LastWrite,  // the file system's last-write stamp
  Creation,   // the file system's creation stamp
};

// The word that names a source, in the command's --date-from and in what a run tells of a date:
// "metadata", "takeout", "name", "modified" and "created" (after the stamp options --modified
// and --created).
std::string_view DateSourceWord(DateSource source);

// The source a word names; none for another word.
std::optional<DateSource> DateSourceOfWord(std::string_view word);

}  // namespace velmora
