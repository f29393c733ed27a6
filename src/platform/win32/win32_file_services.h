#pragma once

#include <memory>
#include <string>

#include "core/ports/file_services.h"

namespace velmora::win32 {

// The file services over CreateFileA, GetFileTime and MoveFileA. A file is held with share mode
// 0, so no other open, of this program or another, can reach it while its stamps are read.
class Win32FileServices final : public FileServices, public FileOpening, public MovesMadeAtOnce {
 public:
  FileOpening& Opening() override { return *this; }
  FileMoving& Moving() override { return *this; }
  // It copies nothing and makes no folders: the window never asks, and the command refuses the
  // options that would.
  FileCopying* Copying() override { return nullptr; }
  FolderMaking* Folders() override { return nullptr; }

  std::unique_ptr<OpenedFile> OpenExclusive(const std::string& path, std::string& whyNot) override;
  // Nothing is opened ahead of its turn: every file is opened alike.
  std::unique_ptr<OpenedFile> OpenOutOfTurn(const std::string& path, std::string& whyNot) override {
    return OpenExclusive(path, whyNot);
  }

  // MoveFileA moves within one volume, at once.
  MoveOutcome Move(const std::string& existing, const std::string& target) override;

  // Each entry is looked at in its turn, and nothing is held from one entry to the next.
  void BeginBatch(const BatchList&, const DatesWanted*) override {}
  void EndBatch() override {}
};

}  // namespace velmora::win32
