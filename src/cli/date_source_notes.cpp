/*
 * Remembers where the date of the current group's dating file came from and appends that source as
 * a note to the file's new name; every other rename passes through unchanged.
 */
#include "cli/date_source_notes.h"

namespace velmora::cli {

void DateSourceNotes::DatedBy(const std::string& path, DateSource source, const std::string& json) {
  datedPath_ = path;
  note_.assign(" (").append(DateSourceWord(source));
  if (!json.empty()) {
    note_.append(": ").append(json);
  }
  note_.push_back(')');
}

void DateSourceNotes::Renamed(const std::string& path, const std::string& newPath) {
  if (path != datedPath_) {
    report_.Renamed(path, newPath);
    return;
  }
  line_.assign(newPath).append(note_);
  report_.Renamed(path, line_);
}

}  // namespace velmora::cli
