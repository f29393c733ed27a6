#pragma once

#include <memory>
#include <string>

#include "core/journal/journal_file.h"
#include "core/ports/file_services.h"

namespace velmora {

// The file services of a run that keeps a journal: every move, copy and folder made is in the
// journal before it is made (as intended) and confirmed once it is made, so a run killed at any
// point leaves a record of every file it moved, copied or made. A move to another file system is
// recorded with the identity its copy will have, told by the services it wraps before the copy
// begins. A refused one is taken back out of the journal: nothing changed. What the run takes
// back (a copy removed again, a move taken back, a group whose sources could not leave) is
// recorded once it is gone. The run's region is opened at its first record, so a run that
// changes nothing writes nothing. When the journal cannot take a record, nothing is done and an
// Exception ends the batch.
class JournalingFileServices final : public FileServices,
                                     private FileMoving,
                                     private FileCopying,
                                     private FolderMaking,
                                     private MoveAcrossRecorder {
 public:
  JournalingFileServices(FileServices& files, JournalFile& journal);
  ~JournalingFileServices() override;
  JournalingFileServices(const JournalingFileServices&) = delete;
  JournalingFileServices& operator=(const JournalingFileServices&) = delete;

  // Opening files changes nothing to record: the wrapped services' own.
  FileOpening& Opening() override { return files_.Opening(); }
  FileMoving& Moving() override { return *this; }
  // Recorded as the wrapped services copy and make folders, where they do.
  FileCopying* Copying() override { return copies_ != nullptr ? this : nullptr; }
  FolderMaking* Folders() override { return folders_ != nullptr ? this : nullptr; }
  void BeginBatch(const BatchList& list, const DatesWanted* dates) override {
    files_.BeginBatch(list, dates);
  }
  void EndBatch() override { files_.EndBatch(); }

 private:
  MoveOutcome Move(const std::string& existing, const std::string& target) override;
  MoveOutcome TakeBack(const std::string& moved, const std::string& original) override;
  bool EndGroup() override { return moves_.EndGroup(); }
  Settlement SettleMoves(bool all) override;
  // The wrapped services tell this, the journal's run, of their moves across file systems.
  void RecordMovesAcrossWith(MoveAcrossRecorder*) override {}
  void ClearLeftovers(const std::string& target) override { moves_.ClearLeftovers(target); }

  MoveOutcome Copy(const std::string& existing, const std::string& target) override;
  std::optional<FileIdentity> IdentityOf(const std::string& path) override {
    return copies_->IdentityOf(path);
  }
  MoveOutcome RemoveIfUnchanged(const std::string& path, const FileIdentity& identity) override;
  std::optional<bool> SameContent(const std::string& a, const std::string& b,
                                  std::string& whyNot) override {
    return copies_->SameContent(a, b, whyNot);
  }

  MoveOutcome MakeFolder(const std::string& path) override;
  bool RemoveFolderIfEmpty(const std::string& path) override {
    return folders_->RemoveFolderIfEmpty(path);
  }
  PathKind KindOf(const std::string& path) override { return folders_->KindOf(path); }

  // The move at hand goes to another file system: its record becomes one with the copy's
  // identity, before the copy is begun.
  void CopyBegins(const std::string& existing, const std::string& target,
                  const FileIdentity& identity) override;
  // Appends record, opening the run's region first; raises when the journal cannot take it.
  void Record(const std::string& record);
  // Confirms the record appended last with doneLetter when outcome made the change, and takes it
  // back out when it was refused.
  MoveOutcome Settled(MoveOutcome outcome, char doneLetter);
  // Records that the run's change at path is taken back.
  void TakenBack(const std::string& path);

  FileServices& files_;
  FileMoving& moves_;
  FileCopying* const copies_;    // the wrapped services', null where they copy nothing
  FolderMaking* const folders_;  // the same for folders
  JournalFile& journal_;
  RunHeader header_;
  std::unique_ptr<JournalRegion> region_;
  // While a move is made: whether the last record is its own (to confirm or take back), and
  // whether it went to another file system.
  bool moving_ = false;
  bool intended_ = false;
  bool across_ = false;
  // Kept from move to move, so that recording a move allocates nothing once they have grown.
  std::string oldPath_;
  std::string newPath_;
  std::string record_;
};

}  // namespace velmora
