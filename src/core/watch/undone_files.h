#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/journal/journal_reader.h"
#include "core/watch/file_look.h"

namespace velmora::watch {

// The files an --undo put back while the watch goes on. Each arrives at its old name again, as
// an event, and would be taken again: it stays where the undo left it until it changes or is
// moved again. The undo runs come from the journal, their moves back by the journal's absolute
// paths; a put-back file is known by its look once the undo is learnt of, and forgotten as soon
// as it looks otherwise, so that only what undos put back is ever held.
class UndoneFiles {
 public:
  // Every undo run among runs is known: what it put back came before the watch.
  void KnowAll(const std::vector<JournalRun>& runs);
  // The paths that the undo runs among runs not known yet put back (or were stopped as they put
  // them back), in the order moved. Those runs are known from now on, but for any that writing
  // says is still at work: its later moves are learnt with the next read, and StillWriting says
  // that the journal must be read again.
  struct Learnt {
    std::vector<std::string> PutBack;
    bool StillWriting = false;
  };
  Learnt Learn(const std::vector<JournalRun>& runs,
               const std::function<bool(const JournalRun&)>& writing);
  // The file the undo put back at path looks like look now.
  void StaysPut(const std::string& path, const FileLook& look);
  // Whether the file at path, which looks like look, is one an undo put back and is unchanged
  // since: it stays put. One that changed or moved is forgotten and taken.
  bool Stays(const std::string& path, const FileLook& look);
  bool Empty() const { return files_.empty(); }

 private:
  std::unordered_set<std::string> known_;  // the ids of the undo runs learnt of
  std::unordered_map<std::string, FileLook> files_;
};

}  // namespace velmora::watch
