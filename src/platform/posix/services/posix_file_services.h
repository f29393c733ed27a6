#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "core/ports/file_services.h"
#include "platform/posix/base/held_folder.h"
#include "platform/posix/read/descriptor_date_reader.h"
#include "platform/posix/services/locked_opener.h"
#include "platform/posix/transfer/cross_device_moves.h"

namespace velmora::posix {

// The file services over Linux calls, as the core's ports ask for them: a facade over the files
// a batch opens and locks (LockedOpener) and the moves and copies that go to another file system
// (CrossDeviceMoves); what is left here are the calls that keep nothing from one to the next. A
// move never replaces a file. A target in another folder than the entries' (a library, dated
// folders) is found below a folder of its own, held while the targets stay in it.
class PosixFileServices final : public FileServices,
                                public FileOpening,
                                public FileMoving,
                                public FileCopying,
                                public FolderMaking {
 public:
  using LockHold = posix::LockHold;

  // Reads the time zone (TZ, else /etc/localtime) once, as the stamps of every batch use it.
  explicit PosixFileServices(LockHold hold = LockHold::WhileOpened);

  FileOpening& Opening() override { return *this; }
  FileMoving& Moving() override { return *this; }
  FileCopying* Copying() override { return this; }
  FolderMaking* Folders() override { return this; }

  std::unique_ptr<OpenedFile> OpenExclusive(const std::string& path, std::string& whyNot) override;
  std::unique_ptr<OpenedFile> OpenOutOfTurn(const std::string& path, std::string& whyNot) override;

  MoveOutcome Move(const std::string& existing, const std::string& target) override;
  MoveOutcome TakeBack(const std::string& moved, const std::string& original) override;
  bool EndGroup() override { return across_.EndGroup(); }
  // Settles the round of the moves and copies across file systems (CrossDeviceMoves).
  Settlement SettleMoves(bool all) override;
  void RecordMovesAcrossWith(MoveAcrossRecorder* recorder) override {
    across_.RecordWith(recorder);
  }
  void ClearLeftovers(const std::string& target) override;

  MoveOutcome Copy(const std::string& existing, const std::string& target) override;
  std::optional<FileIdentity> IdentityOf(const std::string& path) override;
  MoveOutcome RemoveIfUnchanged(const std::string& path, const FileIdentity& identity) override;
  std::optional<bool> SameContent(const std::string& a, const std::string& b,
                                  std::string& whyNot) override;

  MoveOutcome MakeFolder(const std::string& path) override;
  bool RemoveFolderIfEmpty(const std::string& path) override;
  PathKind KindOf(const std::string& path) override;

  // With LockHold::ThroughMove, the batch's next entries are opened ahead (see LockedOpener).
  void BeginBatch(const BatchList& list, const DatesWanted* dates) override;
  void EndBatch() override;

  // What Move would answer now, without moving anything: for a dry run.
  MoveOutcome ProbeMove(const std::string& existing, const std::string& target);

  // What a run is told beside the answers to its calls (CrossDeviceMoves::Notice).
  using Notice = CrossDeviceMoves::Notice;

  // A move between two file systems copies the file and removes the source once its copy is
  // durable, in rounds of many files (CrossDeviceMoves), each group's sources together; the
  // rest of the batch goes on meanwhile, and the move is pending until the batch settles its
  // round. Without this, as for the window, a move between file systems is refused as rename(2)
  // refuses it.
  void MoveAcrossFileSystems() { acrossFileSystems_ = true; }
  void TellNotices(Notice notice) { across_.TellNotices(std::move(notice)); }
  // Who is told of the bytes of every copy and of the syncs (CrossDeviceMoves::ReportCopiesTo).
  void ReportCopiesTo(CopyProgress* progress) { across_.ReportCopiesTo(progress); }

  // The dates taken of the files opened are read through their descriptors (LockedOpener).
  void ReadDatesWith(DescriptorDateReader& inTurn, DescriptorDateReaders more) {
    opener_.ReadDatesWith(inTurn, std::move(more));
  }
  static std::size_t DateThreadsFor(std::size_t processors) {
    return LockedOpener::DateThreadsFor(processors);
  }

 private:
  // Where a move or a copy finds its two names.
  void FindMove(const std::string& existing, const std::string& target, PathAt& from, PathAt& to);

  LockedOpener opener_;
  CrossDeviceMoves across_;
  HeldFolder targetFolder_;  // of targets outside the folder the opener holds
  bool acrossFileSystems_ = false;
};

}  // namespace velmora::posix
