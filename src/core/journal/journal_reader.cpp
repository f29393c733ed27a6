#include "core/journal/journal_reader.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace velmora {

namespace {

// A damaged line is shown to the user, who may want to mend it by hand: a path or two is
// enough, and a long run of garbage without a newline is not copied whole.
constexpr std::size_t kMostKeptOfALine = 4096;

bool IsPadding(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char byte) { return byte == '\0'; });
}

struct BadLine {
  std::size_t Number = 0;
  std::string_view Text;
  // Its checksum holds, but it is another run's line where no run writes but the chunk's own:
  // no kill tears a line into that, so it is no torn end.
  bool OutOfPlace = false;
};

// Where an undo's move back and the run's move it reverses meet: the path the file left, then
// the path it went to. The length first, as a path may hold any byte.
std::string MoveKey(std::string_view from, std::string_view to) {
  std::string key = std::to_string(from.size());
  key += ':';
  key += from;
  key += to;
  return key;
}

// Where an undo's removal of a copy and the copy meet: the copy's path, apart from every move.
std::string CopyKey(std::string_view copy) {
  std::string key = "X";
  key += copy;
  return key;
}

// One pass over a journal's lines. Before each line: chunkRun_ is the run whose chunk the scan is
// in (none before the first chunk, or after a chunk start that is not what it claims); pending_
// holds the bad lines of that chunk since its run's last good line there; tails_[run] holds the
// bad lines that ended earlier chunks of run, its torn end unless more of the run follows.
class JournalScan {
 public:
  explicit JournalScan(JournalFaults* faults) : faults_(faults) {}

  void Take(std::size_t number, std::size_t offset, std::string_view line);
  std::vector<JournalRun> Finish();

 private:
  void Reject() { ++rejected_; }
  void Bad(std::size_t number, std::string_view line) {
    if (chunkRun_) {
      pending_.push_back(BadLine{number, line});
    } else {
      Reject();
    }
  }
  void Damage(const BadLine& line) {
    Reject();
    if (faults_ != nullptr) {
      faults_->Damaged.push_back(
          DamagedLine{line.Number, std::string(line.Text.substr(0, kMostKeptOfALine))});
    }
  }
  void DamagePending() {
    for (const BadLine& line : pending_) {
      Damage(line);
    }
    pending_.clear();
  }
  // The chunk ends here: its bad lines since its run's last good line may be the run's end.
  void EndChunk() {
    for (const BadLine& line : pending_) {
      if (line.OutOfPlace) {
        Reject();
      } else {
        tails_[*chunkRun_].push_back(line);
      }
    }
    pending_.clear();
  }
  // A good line of run: what ended its earlier chunks was damage, not its end.
  void GoesOn(std::size_t run) {
    const auto tail = tails_.find(run);
    if (tail == tails_.end()) {
      return;
    }
    for (const BadLine& line : tail->second) {
      Damage(line);
    }
    tails_.erase(tail);
  }
  // A good line of the chunk's run, taken into it.
  void TakeRecord(ParsedRecord& record);
  // Settles the newest change of run to path that is not settled yet: X took it back.
  static void TakenBack(JournalRun& run, const std::string& path);
  // Whether move, of a rename run, takes back a move just before it, as earlier versions
  // recorded a group that could not move whole; that move is settled when move was made.
  static bool TakesBack(JournalRun& run, const JournalMove& move);
  void SettleUndoneMoves();

  JournalFaults* faults_;
  std::size_t rejected_ = 0;
  std::vector<JournalRun> runs_;
  std::unordered_map<std::string, std::size_t> indexOf_;
  std::optional<std::size_t> chunkRun_;
  std::vector<BadLine> pending_;
  std::unordered_map<std::size_t, std::vector<BadLine>> tails_;
};

void JournalScan::Take(std::size_t number, std::size_t offset, std::string_view line) {
  std::optional<ParsedRecord> record = ParseRecord(line);
  if (!record) {
    Bad(number, line);
    return;
  }
  std::vector<std::string>& fields = record->Fields;
  // Most lines are moves of the chunk's own run, which need no look-up: a pruned journal holds
  // millions of them.
  if (chunkRun_ && record->Letter != kRunLetter && record->Letter != kContinuedLetter &&
      runs_[*chunkRun_].Header.Id == fields[0]) {
    DamagePending();
    TakeRecord(*record);
    return;
  }
  const auto found = indexOf_.find(fields[0]);
  const bool known = found != indexOf_.end();
  if (record->Letter == kRunLetter) {
    EndChunk();
    if (known) {
      // An id is never reused: this line is not what it claims, nor is what follows it.
      chunkRun_.reset();
      Reject();
      return;
    }
    indexOf_.emplace(fields[0], runs_.size());
    chunkRun_ = runs_.size();
    JournalRun run;
    run.Header = RunHeader{std::move(fields[0]), std::move(fields[1]), std::move(fields[2]),
                           std::move(fields[3]), std::move(fields[4])};
    run.Offset = offset;
    runs_.push_back(std::move(run));
    return;
  }
  if (record->Letter == kContinuedLetter) {
    EndChunk();
    if (!known) {
      chunkRun_.reset();
      Reject();
      return;
    }
    chunkRun_ = found->second;
    GoesOn(found->second);
    return;
  }
  if (!chunkRun_) {
    Reject();
    return;
  }
  if (!known || (found->second != *chunkRun_ && (pending_.empty() || pending_.back().OutOfPlace))) {
    // A line of another run with no lost chunk start right before it is out of place: no run
    // writes into another's chunk.
    pending_.push_back(BadLine{number, line, true});
    return;
  }
  // A good line of another run right after a bad one: the bad line was that run's C line.
  const BadLine start = pending_.back();
  pending_.pop_back();
  EndChunk();
  Damage(start);
  chunkRun_ = found->second;
  GoesOn(found->second);
  TakeRecord(*record);
}

void JournalScan::TakeRecord(ParsedRecord& record) {
  std::vector<std::string>& fields = record.Fields;
  JournalRun& run = runs_[*chunkRun_];
  if (record.Letter == kUndoneLetter) {
    run.Undid.push_back(fields[1]);
    // An undo of an earlier version recorded no moves: its U reversed the whole run.
    const auto undone = indexOf_.find(fields[1]);
    if (run.Header.Kind != kUndoMovesRun && undone != indexOf_.end()) {
      runs_[undone->second].Undone = true;
    }
    return;
  }
  if (record.Letter == kCopyGoneLetter) {
    JournalMove gone;
    gone.NewPath = std::move(fields[1]);
    gone.Confirmed = true;
    gone.Kind = JournalEntry::CopyGone;
    gone.Settled = true;
    if (run.Header.Kind == kRenameRun) {
      TakenBack(run, gone.NewPath);
    }
    run.Moves.push_back(std::move(gone));
    return;
  }
  if (record.Letter == kFolderIntendedLetter || record.Letter == kFolderMadeLetter) {
    JournalMove folder;
    folder.NewPath = std::move(fields[1]);
    folder.Confirmed = record.Letter == kFolderMadeLetter;
    folder.Kind = JournalEntry::Folder;
    folder.Settled = true;  // nothing to bring back: an undo removes it once it is empty
    run.Moves.push_back(std::move(folder));
    return;
  }
  const bool copy = record.Letter == kCopyIntendedLetter || record.Letter == kCopiedLetter;
  const bool across = record.Letter == kAcrossIntendedLetter || record.Letter == kAcrossMadeLetter;
  JournalMove move;
  if (copy || across) {
    const std::optional<FileIdentity> identity = ParseIdentity(fields[3], fields[4]);
    if (!identity) {
      Reject();
      return;
    }
    move.Identity = *identity;
  }
  move.OldPath = std::move(fields[1]);
  move.NewPath = std::move(fields[2]);
  move.Confirmed = record.Letter == kMovedLetter || record.Letter == kCopiedLetter ||
                   record.Letter == kAcrossMadeLetter;
  move.Gone = record.Letter == kGoneLetter;
  move.Settled = move.Gone;
  move.Kind = copy ? JournalEntry::Copy : JournalEntry::Move;
  move.Across = across;
  // A move back of an earlier version's group is no move to undo: undone, it would take the
  // file away from its old name again.
  if (run.Header.Kind == kRenameRun && !copy && !across && TakesBack(run, move)) {
    move.Settled = true;
  }
  run.Moves.push_back(std::move(move));
}

void JournalScan::TakenBack(JournalRun& run, const std::string& path) {
  for (auto made = run.Moves.rbegin(); made != run.Moves.rend(); ++made) {
    if ((made->Kind == JournalEntry::Copy || made->Kind == JournalEntry::Move) && !made->Settled &&
        made->NewPath == path) {
      made->Settled = true;
      return;
    }
  }
}

bool JournalScan::TakesBack(JournalRun& run, const JournalMove& move) {
  // A group moves its files back newest first, right after them: the move a move back takes
  // back is the newest of the run not settled yet, the pairs taken back before it passed over.
  const auto made = std::find_if(run.Moves.rbegin(), run.Moves.rend(),
                                 [](const JournalMove& m) { return !m.Settled; });
  if (made == run.Moves.rend() || made->Kind != JournalEntry::Move || made->Across ||
      !made->Confirmed || made->OldPath != move.NewPath || made->NewPath != move.OldPath) {
    return false;
  }
  // A move back that the run may not have made leaves the move for the undo to look at.
  made->Settled = move.Confirmed;
  return true;
}

// Marks each move of a run that its undos brought back, or found gone, as settled: the next
// undo tries only the others. The moves back are matched by their paths, the newest move of the
// run first, as an undo takes them.
void JournalScan::SettleUndoneMoves() {
  std::unordered_map<std::size_t, std::vector<std::size_t>> undosOf;
  for (std::size_t index = 0; index < runs_.size(); ++index) {
    if (runs_[index].Header.Kind != kUndoMovesRun) {
      continue;
    }
    for (const std::string& id : runs_[index].Undid) {
      const auto target = indexOf_.find(id);
      if (target == indexOf_.end()) {
        continue;  // pruned away
      }
      std::vector<std::size_t>& undos = undosOf[target->second];
      if (undos.empty() || undos.back() != index) {
        undos.push_back(index);
      }
    }
  }
  struct Count {
    std::size_t Settled = 0;
    std::size_t Interrupted = 0;
  };
  for (const auto& [target, undos] : undosOf) {
    std::unordered_map<std::string, Count> back;
    for (const std::size_t undo : undos) {
      for (const JournalMove& move : runs_[undo].Moves) {
        if (move.Kind != JournalEntry::Move && move.Kind != JournalEntry::CopyGone) {
          continue;
        }
        Count& count = back[move.Kind == JournalEntry::Move ? MoveKey(move.OldPath, move.NewPath)
                                                            : CopyKey(move.NewPath)];
        ++(move.Confirmed || move.Gone ? count.Settled : count.Interrupted);
      }
    }
    JournalRun& run = runs_[target];
    bool allSettled = true;
    for (auto move = run.Moves.rbegin(); move != run.Moves.rend(); ++move) {
      const auto found = move->Settled ? back.end()
                         : move->Kind == JournalEntry::Copy
                             ? back.find(CopyKey(move->NewPath))
                             : back.find(MoveKey(move->NewPath, move->OldPath));
      if (found != back.end() && found->second.Settled > 0) {
        --found->second.Settled;
        move->Settled = true;
      } else if (found != back.end() && found->second.Interrupted > 0) {
        --found->second.Interrupted;
        move->UndoInterrupted = true;
      }
      allSettled = allSettled && move->Settled;
    }
    if (allSettled && !run.Moves.empty()) {
      run.Undone = true;
    }
  }
}

std::vector<JournalRun> JournalScan::Finish() {
  // What stays in tails_ now is the torn end of each run, no loss and no news.
  EndChunk();
  SettleUndoneMoves();
  if (faults_ != nullptr) {
    std::sort(faults_->Damaged.begin(), faults_->Damaged.end(),
              [](const DamagedLine& a, const DamagedLine& b) { return a.Number < b.Number; });
    faults_->Rejected = rejected_;
  }
  return std::move(runs_);
}

}  // namespace

std::vector<JournalRun> ReadJournal(std::string_view text, JournalFaults* faults) {
  if (faults != nullptr) {
    *faults = JournalFaults{};
  }
  JournalScan scan(faults);
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    ++number;
    const std::string_view line = text.substr(start, end - start);
    if (!IsPadding(line)) {
      scan.Take(number, start, line);
    }
    start = end + 1;
  }
  return scan.Finish();
}

const JournalRun* LastRunToUndo(const std::vector<JournalRun>& runs) {
  const auto waiting = [](const JournalMove& move) { return !move.Settled; };
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (run->Header.Kind == kRenameRun && !run->Undone &&
        std::any_of(run->Moves.begin(), run->Moves.end(), waiting)) {
      return &*run;
    }
  }
  return nullptr;
}

std::string EncodeRun(const JournalRun& run) {
  std::string text = EncodeRunStart(run.Header);
  // The U lines first, as an undo writes them: a reader of an earlier version stops at a G line,
  // and still learns which runs were put back.
  for (const std::string& undone : run.Undid) {
    text += EncodeUndone(run.Header.Id, undone);
  }
  // One line's storage serves every move: a pruned journal writes millions of them.
  std::string line;
  for (const JournalMove& move : run.Moves) {
    switch (move.Kind) {
      case JournalEntry::Move:
        if (move.Across) {
          line = EncodeMoveAcross(run.Header.Id, move.OldPath, move.NewPath, move.Identity);
          if (move.Confirmed) {
            line.front() = kAcrossMadeLetter;
          }
          break;
        }
        EncodeMove(line, run.Header.Id, move.OldPath, move.NewPath);
        if (move.Confirmed) {
          line.front() = kMovedLetter;
        } else if (move.Gone) {
          line.front() = kGoneLetter;
        }
        break;
      case JournalEntry::Copy:
        line = EncodeCopy(run.Header.Id, move.OldPath, move.NewPath, move.Identity);
        if (move.Confirmed) {
          line.front() = kCopiedLetter;
        }
        break;
      case JournalEntry::CopyGone:
        line = EncodeCopyGone(run.Header.Id, move.NewPath);
        break;
      case JournalEntry::Folder:
        line = EncodeFolder(run.Header.Id, move.NewPath);
        if (move.Confirmed) {
          line.front() = kFolderMadeLetter;
        }
        break;
    }
    text += line;
  }
  return text;
}

std::string EncodeNewestRuns(const std::vector<JournalRun>& runs, std::size_t byteLimit) {
  std::vector<std::string> kept;  // newest first
  std::size_t size = 0;
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    std::string text = EncodeRun(*run);
    if (!kept.empty() && size + text.size() > byteLimit) {
      break;
    }
    size += text.size();
    kept.push_back(std::move(text));
  }
  std::string journal;
  journal.reserve(size);
  for (auto text = kept.rbegin(); text != kept.rend(); ++text) {
    journal += *text;
  }
  return journal;
}

}  // namespace velmora
