#pragma once

#include <memory>
#include <string>

#include "core/batch/file_services.h"
#include "core/journal/journal_file.h"

namespace velmora {

// The file services of a run that keeps a journal: every move is in the journal before it is
// made (as intended) and confirmed once it is made, so a run killed at any point leaves a record
// of every file it moved. A refused move is taken back out of the journal: nothing moved. The
// run's region is opened at its first move, so a run that moves nothing writes nothing. When the
// journal cannot take a record, the move is not made and an Exception ends the batch.
class JournalingFileServices final : public FileServices {
 public:
  JournalingFileServices(FileServices& files, JournalFile& journal);

  std::unique_ptr<OpenedFile> OpenExclusive(const std::string& path, std::string& whyNot) override;
  std::unique_ptr<OpenedFile> OpenOutOfTurn(const std::string& path, std::string& whyNot) override;
  MoveOutcome Move(const std::string& existing, const std::string& target) override;
  void BeginBatch(const BatchList& list) override { files_.BeginBatch(list); }
  void EndBatch() override { files_.EndBatch(); }

 private:
  FileServices& files_;
  JournalFile& journal_;
  RunHeader header_;
  std::unique_ptr<JournalRegion> region_;
  // Kept from move to move, so that recording a move allocates nothing once they have grown.
  std::string oldPath_;
  std::string newPath_;
  std::string record_;
};

}  // namespace velmora
