#include "core/journal/journaling_file_services.h"

#include "core/errors/exception.h"

namespace velmora {

namespace {

[[noreturn]] void CannotRecord(const JournalFile& journal, const std::string& whyNot) {
  throw Exception("the journal " + journal.Name() + " cannot record the next move (" + whyNot +
                  "), so nothing more is renamed");
}

}  // namespace

JournalingFileServices::JournalingFileServices(FileServices& files, JournalFile& journal)
    : files_(files), journal_(journal), header_(journal.NewRun(kRenameRun)) {}

std::unique_ptr<OpenedFile> JournalingFileServices::OpenExclusive(const std::string& path,
                                                                  std::string& whyNot) {
  return files_.OpenExclusive(path, whyNot);
}

std::unique_ptr<OpenedFile> JournalingFileServices::OpenOutOfTurn(const std::string& path,
                                                                  std::string& whyNot) {
  return files_.OpenOutOfTurn(path, whyNot);
}

void JournalingFileServices::Record(const std::string& record) {
  std::string whyNot;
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
  return Settled(files_.Move(existing, target), kMovedLetter);
}

MoveOutcome JournalingFileServices::Copy(const std::string& existing, const std::string& target) {
  // The copy takes its source's size and stamp, which an undo checks before it removes it.
  const std::optional<FileIdentity> identity = files_.IdentityOf(existing);
  journal_.AbsolutePath(existing, oldPath_);
  journal_.AbsolutePath(target, newPath_);
  Record(EncodeCopy(header_.Id, oldPath_, newPath_, identity.value_or(FileIdentity{})));
  return Settled(files_.Copy(existing, target), kCopiedLetter);
}

MoveOutcome JournalingFileServices::RemoveIfUnchanged(const std::string& path,
                                                      const FileIdentity& identity) {
  MoveOutcome outcome = files_.RemoveIfUnchanged(path, identity);
  if (outcome.Moved) {
    journal_.AbsolutePath(path, newPath_);
    Record(EncodeCopyGone(header_.Id, newPath_));
  }
  return outcome;
}

MoveOutcome JournalingFileServices::MakeFolder(const std::string& path) {
  journal_.AbsolutePath(path, newPath_);
  Record(EncodeFolder(header_.Id, newPath_));
  return Settled(files_.MakeFolder(path), kFolderMadeLetter);
}

}  // namespace velmora
