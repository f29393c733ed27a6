#pragma once

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/batch/extension_list.h"

namespace velmora {

// The names in a folder, for the files that go with a batch's entry: its sidecars, and the
// other files of a pair. Each folder is read once, as it stood before the batch moved anything
// into it, so that finding a file's companions costs no system call per file and never finds a
// file the batch has just moved there. The batch keeps track of what its own moves take away.
// Implementations raise nothing but what memory raises: a folder that cannot be read (or does
// not exist yet) holds no names.
class FolderEntries {
 public:
  virtual ~FolderEntries() = default;
  // Appends to names the names of the regular files in folder that begin with prefix and whose
  // extension part is "." and one of extensions, in byte order. folder is a path's folder part
  // (up to and including its last delimiter; empty for the working folder). A batch asks with the
  // same extensions every time, so an implementation may keep only those names of a folder.
  virtual void NamesBeginningWith(std::string_view folder, std::string_view prefix,
                                  const ExtensionList& extensions,
                                  std::vector<std::string>& names) = 0;
  // The batch is about to move files into folder: it is read now, if it has not been read yet.
  virtual void ReadBeforeMovesInto(std::string_view folder, const ExtensionList& extensions) = 0;
};

// The folder entries of a system that lists a folder whole: each listing keeps only the names
// with one of the extensions, sorted, so that a folder of a million photos without sidecars costs
// one pass and no memory. Every listing is kept for the batch: read again later, it would hold
// the files the batch moved in meanwhile.
class ListedFolderEntries : public FolderEntries {
 public:
  void NamesBeginningWith(std::string_view folder, std::string_view prefix,
                          const ExtensionList& extensions, std::vector<std::string>& names) final;
  void ReadBeforeMovesInto(std::string_view folder, const ExtensionList& extensions) final;

  // Whether the part of name after its last dot is one of extensions: for ReadFolder.
  static bool HasOneOf(std::string_view name, const ExtensionList& extensions);

  // HasOneOf for every name of a listing, whose names mostly have none of the extensions (a
  // folder of photos without sidecars): a name whose last byte ends no extension is passed over
  // at once, before its extension is compared with each one.
  class ExtensionFilter {
   public:
    explicit ExtensionFilter(const ExtensionList& extensions);
    bool Passes(std::string_view name) const;

   private:
    const ExtensionList& extensions_;
    // The last bytes of the extensions (the media word's in either case); the dot's for an
    // empty one.
    std::bitset<256> lastBytes_;
  };

 protected:
  // Appends the names of the regular files of folder that HasOneOf extensions (through an
  // ExtensionFilter), in any order; none when the folder cannot be read.
  virtual void ReadFolder(const std::string& folder, const ExtensionList& extensions,
                          std::vector<std::string>& names) = 0;

 private:
  // The names of folder, in byte order.
  const std::vector<std::string>& ListingOf(std::string_view folder,
                                            const ExtensionList& extensions);

  std::unordered_map<std::string, std::vector<std::string>> listings_;
  // The listing asked for last: a batch takes its entries folder by folder.
  const std::string* lastFolder_ = nullptr;
  const std::vector<std::string>* lastListing_ = nullptr;
};

}  // namespace velmora
