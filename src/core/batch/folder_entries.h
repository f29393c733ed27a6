#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The names in a folder, for the files that go with a batch's entry: its sidecars, and the
// other files of a pair. Each folder is read once, as it stands when the batch first asks about
// it, so that finding a file's companions costs no system call per file. The batch keeps track of
// what its own moves change. Implementations raise nothing but what memory raises: a folder that
// cannot be read holds no names.
class FolderEntries {
 public:
  virtual ~FolderEntries() = default;
  // Appends to names the names of the regular files in folder that begin with prefix and whose
  // extension part is "." and one of extensions, in byte order. folder is a path's folder part
  // (up to and including its last delimiter; empty for the working folder). A batch asks with the
  // same extensions every time, so an implementation may keep only those names of a folder.
  virtual void NamesBeginningWith(std::string_view folder, std::string_view prefix,
                                  const std::vector<std::string>& extensions,
                                  std::vector<std::string>& names) = 0;
};

// The folder entries of a system that lists a folder whole: each listing keeps only the names
// with one of the extensions, sorted, so that a folder of a million photos without sidecars costs
// one pass and no memory; the last few folders are kept, as a batch takes its entries folder by
// folder.
class ListedFolderEntries : public FolderEntries {
 public:
  void NamesBeginningWith(std::string_view folder, std::string_view prefix,
                          const std::vector<std::string>& extensions,
                          std::vector<std::string>& names) final;

  // Whether the part of name after its last dot is one of extensions: for ReadFolder.
  static bool HasOneOf(std::string_view name, const std::vector<std::string>& extensions);

 protected:
  // Appends the names of the regular files of folder that HasOneOf extensions, in any order;
  // none when the folder cannot be read.
  virtual void ReadFolder(const std::string& folder, const std::vector<std::string>& extensions,
                          std::vector<std::string>& names) = 0;

 private:
  struct Listing {
    std::string Folder;
    std::vector<std::string> Names;  // in byte order
  };
  static constexpr std::size_t kFoldersKept = 16;

  const Listing& ListingOf(std::string_view folder, const std::vector<std::string>& extensions);

  std::vector<Listing> listings_;  // the one used last first
};

}  // namespace velmora
