#include "core/journal/journaling_file_services.h"

#include "core/errors/exception.h"

namespace velmora {

namespace {

// Thrown whenever the journal cannot be written, so no change goes ahead unrecorded.
[[noreturn]] void CannotRecord(const JournalFile& journal, const std::string& whyNot) {
  throw Exception("the journal " + journal.Name() + " cannot record the next move (" + whyNot +
                  "), so nothing more is renamed");
}

}  // namespace

JournalingFileServices::JournalingFileServices(FileServices& files, JournalFile& journal)
    : files_(files),
      moves_(files.Moving()),
      copies_(files.Copying()),
      folders_(files.Folders()),
      journal_(journal),
      header_(journal.NewRun(kRenameRun)) {
  // Lets the moving service call CopyBegins when a move becomes a copy across file systems; the
  // destructor clears this again.
  moves_.RecordMovesAcrossWith(this);
}

JournalingFileServices::~JournalingFileServices() {
  moves_.RecordMovesAcrossWith(nullptr);
}

void JournalingFileServices::Record(const std::string& record) {
  std::string whyNot;
  // The run's chunk is opened on its first record, so a run that changes nothing writes no R line.
  if (!region_) {
    region_ = journal_.OpenRegion(EncodeRunStart(header_), EncodeContinued(header_.Id), 0, whyNot);
    if (!region_) {
      CannotRecord(journal_, whyNot);
    }
  }
  if (!region_->Append(record, whyNot)) {
    CannotRecord(journal_, whyNot);
  }
}

MoveOutcome JournalingFileServices::Settled(MoveOutcome outcome, char doneLetter) {
  if (outcome.Moved) {
    region_->PatchLast(0, doneLetter);
  } else {
    region_->DropLast();
  }
  return outcome;
}

MoveOutcome JournalingFileServices::Move(const std::string& existing, const std::string& target) {
  journal_.AbsolutePath(existing, oldPath_);
  journal_.AbsolutePath(target, newPath_);
  EncodeMove(record_, header_.Id, oldPath_, newPath_);
  Record(record_);
  moving_ = true;
  // moving_ tells CopyBegins that it is inside this move; across_ picks B over M at the end.
  intended_ = true;
  across_ = false;
  MoveOutcome outcome;
  try {
    outcome = moves_.Move(existing, target);
  } catch (...) {
    // What raises leaves nothing made (a full disk takes its partial copy away).
    moving_ = false;
    if (intended_) {
      region_->DropLast();
    }
    throw;
  }
  moving_ = false;
  return Settled(std::move(outcome), across_ ? kAcrossMadeLetter : kMovedLetter);
}

void JournalingFileServices::CopyBegins(const std::string&, const std::string&,
                                        const FileIdentity& identity) {
  if (!moving_ || !intended_) {
    return;  // a move back that the run does not record as a move
  }
  // The move's own record, just appended, gives way to the one that names the copy.
  region_->DropLast();
  // If Record throws here, intended_ stays false, so Move's catch drops no further record.
  intended_ = false;
  Record(EncodeMoveAcross(header_.Id, oldPath_, newPath_, identity));
  intended_ = true;
  across_ = true;
}

MoveOutcome JournalingFileServices::TakeBack(const std::string& moved,
                                             const std::string& original) {
  // X follows the take-back as an after-record, and is written only when a file was moved.
  MoveOutcome outcome = moves_.TakeBack(moved, original);
  if (outcome.Moved) {
    TakenBack(moved);
  }
  return outcome;
}

void JournalingFileServices::TakenBack(const std::string& path) {
  journal_.AbsolutePath(path, newPath_);
  Record(EncodeCopyGone(header_.Id, newPath_));
}

Settlement JournalingFileServices::SettleMoves(bool all) {
  Settlement settlement = moves_.SettleMoves(all);
  for (const SettledGroup& group : settlement.Groups) {
    for (const SettledMove& move : group.Moves) {
      if (move.CopyRemoved) {
        TakenBack(move.Target);
      }
    }
  }
  return settlement;
}

MoveOutcome JournalingFileServices::Copy(const std::string& existing, const std::string& target) {
  // The copy takes its source's size and stamp, which an undo checks before it removes it.
  const std::optional<FileIdentity> identity = copies_->IdentityOf(existing);
  journal_.AbsolutePath(existing, oldPath_);
  journal_.AbsolutePath(target, newPath_);
  // With no identity for the source, a zero identity is recorded.
  Record(EncodeCopy(header_.Id, oldPath_, newPath_, identity.value_or(FileIdentity{})));
  MoveOutcome outcome;
  try {
    outcome = copies_->Copy(existing, target);
  } catch (...) {
    region_->DropLast();
    throw;
  }
  return Settled(std::move(outcome), kCopiedLetter);
}

MoveOutcome JournalingFileServices::RemoveIfUnchanged(const std::string& path,
                                                      const FileIdentity& identity) {
  MoveOutcome outcome = copies_->RemoveIfUnchanged(path, identity);
  if (outcome.Moved) {
    TakenBack(path);
  }
  return outcome;
}

MoveOutcome JournalingFileServices::MakeFolder(const std::string& path) {
  journal_.AbsolutePath(path, newPath_);
  Record(EncodeFolder(header_.Id, newPath_));
  // Confirmed as F, or dropped when no folder was made.
  return Settled(folders_->MakeFolder(path), kFolderMadeLetter);
}

}  // namespace velmora
