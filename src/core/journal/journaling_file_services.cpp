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

MoveOutcome JournalingFileServices::Move(const std::string& existing, const std::string& target) {
  std::string whyNot;
  if (!region_) {
    region_ = journal_.OpenRegion(EncodeRunStart(header_), EncodeContinued(header_.Id), 0, whyNot);
    if (!region_) {
      CannotRecord(journal_, whyNot);
    }
  }
  journal_.AbsolutePath(existing, oldPath_);
  journal_.AbsolutePath(target, newPath_);
  EncodeMove(record_, header_.Id, oldPath_, newPath_);
  if (!region_->Append(record_, whyNot)) {
    CannotRecord(journal_, whyNot);
  }
  MoveOutcome outcome = files_.Move(existing, target);
  if (outcome.Moved) {
    region_->PatchLast(0, kMovedLetter);
  } else {
    region_->DropLast();
  }
  return outcome;
}

}  // namespace velmora
